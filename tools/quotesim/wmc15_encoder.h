// The "WMC15" body encoder of the quote server: LZW codes of growing width, with the explicit width-grow code
// before a code that needs one more bit and a dictionary reset when the 15-bit code space is used up.
#pragma once

#include <string>

namespace quotesim {

std::string EncodeWmc15(const std::string& data);

}  // namespace quotesim
