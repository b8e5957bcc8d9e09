// The VCL half's way to the native file system: system paths resolved by the layer's path rules.
#pragma once

#include <string>

std::string VclNativePath(const char* systemPath);
