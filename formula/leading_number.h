// The leading number of a typed text, as parameter and range inputs read it.
#pragma once

// Leading blanks are skipped and reading stops at the first character that cannot continue a decimal number
// (sign, digits, one point, an exponent with digits). A text without a number, and one whose number is out of the
// range of a double, reads 0: never NaN or infinity.
double ReadLeadingNumber(const char* text);
