// The VCL half's way to the native file system.
#include "vcl/vcl_paths.h"

#include "win32/layer.h"

std::string VclNativePath(const char* systemPath) {
    return VxResolvePath(systemPath);
}
