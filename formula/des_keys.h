// The two fixed keys of the indicator files, read from the shipped settings so the shipped system store and the
// program agree on them.
#pragma once

#include <string>

// Empty when the setting is missing; a cipher refuses an empty key.
std::string IndexStoreKey();
std::string IndexExportKey();
