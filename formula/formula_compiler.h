// The formula compiler: an indicator's formula text to its lines, variables, reference lines and drawing statements.
#pragma once

#include "win32/wintypes.h"

class CVxIndex;

// noContractCheck: references to other contracts are checked for form only, not looked up in the market tables.
// A failed compile leaves the indicator cleared except for its error (CVxIndex::GetError).
bool CompileFormula(CVxIndex* index, HWND window, bool noContractCheck);
// text may be the indicator's own formula buffer.
bool CompileFormulaText(CVxIndex* index, const char* text, bool noContractCheck);
// As CVxIndex::CopyDefinition, but the formula is compiled into the target (references checked for form only); a
// failed compile leaves the target cleared with the compiler's error. Returns target.
CVxIndex* CopyAndCompile(CVxIndex* target, const CVxIndex* source);

// Each returns the bytes consumed (with a closing ';'), or 0 after setting the error relative to text.
int ParseStatement(CVxIndex* index, const char* text, bool noContractCheck);
int ParseRefLineList(CVxIndex* index, const char* text);
int ParseRefLineValue(CVxIndex* index, const char* text);
