// Picture files beyond the bitmap: the image writer that sibling libraries' stand-ins use, and the type a test's
// answer to a file dialog reports chosen.
#pragma once

#include "win32/layer.h"
#include "win32/wintypes.h"

// A bitmap file written again as a PNG or JPG file ("png", "jpg"); false when the bitmap does not read or the
// picture cannot be written. Paths are system paths.
VX_API bool VxWriteImageFromBitmap(const char* bitmapPath, const char* targetPath, const char* format);

// The type the next file dialog answered by a test's responder reports chosen, by its position from 1 in the
// dialog's filter (0: the one the caller gave). Used once.
VX_API void VxAnswerFileDialogType(DWORD filterIndex);
