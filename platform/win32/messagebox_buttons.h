// The buttons a message box shows for its MB_ type: answer id and caption (GBK), left to right.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win32/wintypes.h"

VX_API std::vector<std::pair<int, std::string>> VxMessageBoxButtons(UINT type);
