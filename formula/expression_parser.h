// The expression parser of the formula compiler: formula text to postfix tokens, built-in calls with their
// arguments, and references to another contract's data.
#pragma once

class CVxIndex;
class CVxIndexExpression;
class CVxIndexFunction;
class CVxIndexRefother;

// Each returns the bytes parsed, or 0 after setting the indicator's error with a position relative to text.
// A null node only checks the text. whole becomes true when a call forces whole-series recomputation.

// Parses up to the first NUL, ',' or ';', or up to a ')' that closes no bracket of this expression; the stopping
// byte is not consumed.
int ParseExpression(CVxIndex* index, const char* text, CVxIndexExpression* expression, bool noContractCheck,
                    bool* whole);
// text is at the function name; the length runs through the closing ')'.
int ParseFunctionArgs(CVxIndex* index, const char* text, CVxIndexFunction* call, bool noContractCheck, bool* whole);
// text is at the opening double quote; the length runs through the closing one.
int ParseCrossReference(CVxIndex* index, const char* text, CVxIndexRefother* reference, bool noContractCheck);
