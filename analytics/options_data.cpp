// The option record and its text slots.
#include "analytics/options_data.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace {

// A slot whose first byte is 0xFF holds the number of a long text; no GBK text begins with that byte, and any
// other text that does is kept in the table as well.
constexpr unsigned char kLongTextMark = 0xFF;

// Long texts are few (trading codes are at most 20 characters), and the same texts come back at every rebuild,
// so each distinct text is kept once for the rest of the run.
struct LongTexts {
    std::mutex lock;
    std::deque<std::string> texts;
    std::map<std::string, uint32_t> numbers;
};

LongTexts& Table() {
    static LongTexts* table = new LongTexts;
    return *table;
}

}  // namespace

std::string OptionText::Get() const {
    if (static_cast<unsigned char>(bytes_[0]) != kLongTextMark) return std::string(bytes_, strnlen(bytes_, 16));
    uint32_t number;
    memcpy(&number, bytes_ + 4, 4);
    LongTexts& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    // A slot overwritten byte-wise may carry a number that was never handed out.
    return number < table.texts.size() ? table.texts[number] : std::string();
}

void OptionText::Set(const std::string& text) {
    memset(bytes_, 0, sizeof bytes_);
    size_t length = strnlen(text.c_str(), text.size());
    if (length < sizeof bytes_ && (length == 0 || static_cast<unsigned char>(text[0]) != kLongTextMark)) {
        memcpy(bytes_, text.data(), length);
        return;
    }
    LongTexts& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    std::string whole = text.substr(0, length);
    auto found = table.numbers.find(whole);
    uint32_t number;
    if (found != table.numbers.end()) {
        number = found->second;
    } else {
        number = static_cast<uint32_t>(table.texts.size());
        table.texts.push_back(whole);
        table.numbers.emplace(whole, number);
    }
    bytes_[0] = static_cast<char>(kLongTextMark);
    memcpy(bytes_ + 4, &number, 4);
}

void OptionText::Clear() {
    memset(bytes_, 0, sizeof bytes_);
}

OptionsData OptionsData::Blank() {
    OptionsData record;
    memset(&record, 0, sizeof record);
    return record;
}
