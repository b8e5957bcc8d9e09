// Pictures of drawing statements: the file a picture name stands for inside cfg\Bmp, and loading a bitmap file.
#pragma once

#include <cstddef>

#include "win32/wintypes.h"

// "..\cfg\Bmp\<name>", with ".bmp" added unless the name ends so in any case. False for a name that is not a
// plain file name (empty, a path separator, "..", a drive colon): formula text comes from imported files too.
bool StatementPicturePath(const char* name, char* out, size_t size);
// The bitmap of a file, or null when it is missing or not a readable bitmap (tried again at the next painting).
HBITMAP LoadStatementPicture(const char* path);
