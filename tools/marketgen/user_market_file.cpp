// The synthetic market's tree file.
#include "tools/marketgen/user_market_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace marketgen {

namespace {

constexpr size_t kHeadSize = 40;
constexpr size_t kNameSize = 21, kTailSize = 65;
constexpr uint8_t kBranch = 0, kGroup = 1;
constexpr size_t kMaxChildren = 32;

// Appends the value's bytes as they lie in memory: the argument's type sets the field's width, so
// callers pass integers of exact width.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A text field of the record, cut to what it holds with its terminating zero.
void PutField(std::string& out, const std::string& text, size_t width) {
    std::string field(width, '\0');
    memcpy(field.data(), text.data(), std::min(text.size(), width - 1));
    out += field;
}

// Writing field by field keeps struct padding out of the record: 2 + 2 + 21 + 1 + 2 + 65 bytes
// make 93.
void PutNode(std::string& out, int16_t id, int16_t parent, const std::string& name, uint8_t type, int16_t marketId,
             const std::string& tail) {
    Put(out, id);
    Put(out, parent);
    PutField(out, name, kNameSize);
    Put(out, type);
    Put(out, marketId);
    PutField(out, tail, kTailSize);
}

}  // namespace

std::string UserMarketFile(const SyntheticMarket& market) {
    std::string out(kHeadSize, '\0');
    memcpy(out.data(), "HZ-USRMKT", 9);
    // Ids run on across folders in writing order: a first market with two varieties takes 1 for
    // its folder, 2 and 3 for them, and the next folder gets 4.
    int16_t next = 1;
    for (const MarketDef& m : market.Markets()) {
        const int16_t folder = next++;
        // A folder lists its entries; it makes no block of its own.
        PutNode(out, folder, -1, m.name, kBranch, int16_t(m.id), std::string(1, '\1'));
        size_t children = 0;
        for (const VarietyDef& v : m.varieties) {
            // Varieties past the 32nd are left out and use up no id.
            if (children == kMaxChildren) break;
            const std::string name = v.name.empty() ? v.code : v.name;
            PutNode(out, next++, folder, name, kGroup, int16_t(m.id), v.code);
            ++children;
        }
    }
    return out;
}

std::string FridayExIni(const SyntheticMarket& market) {
    std::string text = "; 夜盘市场周五夜盘延续至周六凌晨的收盘时间（HHMM）\n";
    for (const MarketDef& m : market.Markets()) {
        if (m.close <= 2400) continue;
        int pastMidnight = 0;
        // The latest close wins, and subtracting 2400 leaves the minutes intact: sessions ending
        // at 2500 and 2630 give 230, that is 02:30.
        for (const VarietyDef& v : m.varieties)
            for (const auto& [start, end] : v.sessions)
                if (start >= 1800 && end > 2400) pastMidnight = std::max(pastMidnight, end - 2400);
        text += "\n[" + m.folder + "]\nFlag=1\nValue=" + std::to_string(pastMidnight) + "\n";
    }
    return text;
}

}  // namespace marketgen
