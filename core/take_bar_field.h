// The parser of '|'-separated answer lines.
#pragma once

// Copies the text before the next '|' of src (at most size - 1 characters) into buf without leading and trailing
// blanks; returns the position after that '|', or the end of src when there is none.
const char* TakeBarField(const char* src, char* buf, int size);
