// Token splitting with quotes, as the calendar files write their day lists: the common calculator's splitting.
#include "core/split_quoted.h"

#include "core/common_calculator.h"

bool SplitQuoted(const std::string& text, const std::string& separators, std::vector<std::string>& list) {
    return CommonCalculator().SplitString(text.c_str(), separators.c_str(), list);
}
