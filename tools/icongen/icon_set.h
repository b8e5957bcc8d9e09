// The fourteen icons of the formula language's DRAWICON statement, drawn in code: 16 x 16, 24-bit bitmap files on
// a magenta (0xFF00FF) ground that the painter leaves out.
#pragma once

#include <string>

// The bytes of Icon<number>.bmp, number 1 to 14.
std::string StatementIconFile(int number);
// Writes Icon1.bmp .. Icon14.bmp into the folder (which must exist); false when a file cannot be written.
bool WriteStatementIcons(const std::string& folder);
