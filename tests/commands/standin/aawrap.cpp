// A stand-in of the picture conversion library: PNG and JPG written by the layer's image writer, GIF refused, so the
// capture dialog's conversion and its failure can both be seen.
#include <cstring>
#include <strings.h>

#include "win32/image_files.h"
#include "win32/wintypes.h"

namespace {

const char* Extension(const char* path) {
    const char* dot = strrchr(path, '.');
    return dot ? dot + 1 : "";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL ConvertBitmap(const char* bitmapFile, const char* targetFile) {
    if (!bitmapFile || !targetFile) return FALSE;
    const char* extension = Extension(targetFile);
    if (strcasecmp(extension, "png") == 0) return VxWriteImageFromBitmap(bitmapFile, targetFile, "png");
    if (strcasecmp(extension, "jpg") == 0) return VxWriteImageFromBitmap(bitmapFile, targetFile, "jpg");
    return FALSE;
}
