// The reader of a market's option list (option.xml): the list's market and time, and per underlying futures
// contract the attributes of its options (T3003 exercise style, T3006 exercise ratio).
#pragma once

#include <map>
#include <string>

#include "analytics/xml_reader.h"
#include "core/date_time_parts.h"

namespace UtilitySpace {

class OptionsXMLParser : public CommonParser {
  public:
    OptionsXMLParser() = default;
    void OnStartElement(const std::string& name, const AttributeTable& attributes, unsigned line,
                        unsigned column) override;

    // The attribute of the item with that code, as the file gives it (UTF-8); empty when either is absent.
    std::string GetItemAttribute(const std::string& code, const std::string& name) const;

    const std::string& GetMarketName() const { return marketName_; }
    const DateTimeParts& GetListTime() const { return listTime_; }
    size_t ItemCount() const { return items_.size(); }

  private:
    void ReadListTime(const std::string& text);

    std::string marketName_;
    DateTimeParts listTime_;
    std::map<std::string, AttributeTable> items_;  // by item code in GBK
};

}  // namespace UtilitySpace
