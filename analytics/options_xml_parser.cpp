// The option list reader.
#include "analytics/options_xml_parser.h"

#include <vector>

#include "analytics/decimal_text.h"
#include "core/common_calculator.h"

namespace UtilitySpace {

// Collects the market, the time and the items of an option list while the base parser reports
// start tags. The path of open elements decides what counts: a Class directly under /Root supplies
// the heading, an Item under /Root/List goes into items_ by its code. GetItemAttribute answers
// from that table afterwards.
void OptionsXMLParser::OnStartElement(const std::string& name, const AttributeTable& attributes, unsigned line,
                                      unsigned column) {
    // The path is still the parent's here: the element is appended below.
    const std::string& path = ElementPath();
    if (path == "/Root" && name == "Class") {
        marketName_ = GetAttribute(attributes, "Market");
        ReadListTime(GetAttribute(attributes, "DateTime"));
    } else if (path == "/Root/List" && name == "Item") {
        // A later item with the same code replaces the earlier one whole.
        items_[GetAttribute(attributes, "Code")] = attributes;
    }
    CommonParser::OnStartElement(name, attributes, line, column);
}

void OptionsXMLParser::ReadListTime(const std::string& text) {
    CommonCalculator splitter;
    std::vector<std::string> halves, date, time;
    splitter.SplitString(text.c_str(), " ", halves);
    // "2024-05-06 09:30:00" splits into two halves and each half into three numbers. With any
    // other count listTime_ keeps its former value, so a malformed time never leaves a half-filled
    // one.
    if (halves.size() != 2) return;
    splitter.SplitString(halves[0].c_str(), "-", date);
    splitter.SplitString(halves[1].c_str(), ":", time);
    if (date.size() != 3 || time.size() != 3) return;
    listTime_ =
        DateTimeParts(DecimalValue(date[0].c_str()), DecimalValue(date[1].c_str()), DecimalValue(date[2].c_str()),
                      DecimalValue(time[0].c_str()), DecimalValue(time[1].c_str()), DecimalValue(time[2].c_str()));
}

std::string OptionsXMLParser::GetItemAttribute(const std::string& code, const std::string& name) const {
    auto item = items_.find(code);
    if (item == items_.end()) return std::string();
    auto value = item->second.find(name);
    return value == item->second.end() ? std::string() : value->second;
}

}  // namespace UtilitySpace
