// SplitQuoted: splits a text at any of the separator characters, with quoted stretches kept whole.
#pragma once

#include <string>
#include <vector>

// Appends the non-empty tokens to list; single or double quotes group characters (a backslash before a quote keeps
// it literally). Returns false when the text ends inside a quoted stretch (its token is still appended).
bool SplitQuoted(const std::string& text, const std::string& separators, std::vector<std::string>& list);
