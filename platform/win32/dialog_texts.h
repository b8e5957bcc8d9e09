// The texts of the toolkit's own file and print dialogs, in Chinese as the rest of the terminal speaks.
#pragma once

#include <string>

#include "win32/wintypes.h"

// Puts the dialogs' Chinese texts in force for the application; the application's start calls it.
void VxInstallDialogTexts();
// The text (GBK) a dialog shows for the toolkit's English one, as the texts in force give it.
VX_API std::string VxDialogText(const char* context, const char* english);
