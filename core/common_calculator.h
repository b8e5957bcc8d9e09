// The base calculator: the marker of a missing quote value and the figures and text splitting every part of the
// terminal shares. The option calculator derives from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class STKPTR;
struct NAMEITEM;

// A quote field that holds no value.
constexpr int32_t InvalidQuoteValue = static_cast<int32_t>(0x80000000u);

class CommonCalculator {
  public:
    CommonCalculator() = default;
    virtual ~CommonCalculator() = default;

    // The value, or 0 when it is the missing-value marker.
    int32_t ValueOrZero(int32_t value) const;

    // Splits text at any character of delimiters, honouring single and double quotes (removed) and a backslash
    // before a quote character; empty items are dropped and out is appended to. False when the text ended inside
    // a quote (the partial item is appended all the same).
    bool SplitString(const char* text, const char* delimiters, std::vector<std::string>& out) const;

    // The last trade's price, or the base price when there was none yet; 0 for a reference that leads nowhere.
    // Defined with the market table.
    int32_t GetLastPrice(const STKPTR& p) const;
    int32_t GetLastPrice(const NAMEITEM* item) const;

    // The leading ASCII letters of a contract code; false for an empty code.
    bool GetProductPrefix(const char* code, std::string& out) const;

  protected:
    int32_t invalidValue_ = InvalidQuoteValue;
};

// The arbitrage calculator adds nothing to the base.
class ArbitrageCalculator : public CommonCalculator {};
