// The test a name from a server or a file passes before it becomes part of a path: a plain file or folder name.
#pragma once

// False for null, empty, ".", "..", and any name holding a path separator, a drive colon or "..".
bool IsPlainFileName(const char* name);
