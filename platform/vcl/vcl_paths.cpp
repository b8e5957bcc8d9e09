// The VCL half's way to the native file system.
#include "vcl/vcl_paths.h"

#include "win32/layer.h"

// Bound weakly so the form framework builds before the layer's path resolution lands; the layer's rules win
// whenever they are linked in.
VX_API std::string VxResolvePath(const char* systemPath) __attribute__((weak));

std::string VclNativePath(const char* systemPath) {
    if (&VxResolvePath != nullptr) return VxResolvePath(systemPath);
    std::string out = systemPath ? systemPath : "";
    for (auto& c : out)
        if (c == '\\') c = '/';
    return out;
}
