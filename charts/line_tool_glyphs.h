// The drawing tool box's button pictures: the skin's linetool.bmp, a row of square pictures, the picture of tool
// kind k the k-th, drawn over the buttons' face with the skin's toolbar mask colour left out.
#pragma once

#include <string>

#include "vcl/color.h"

class TLineToolBox;

// The strip of the current skin: ".\skin\<layout>\<number>\linetool.bmp".
std::string LineToolStripPath();
// The mask colour of the current skin's pictures (skin.ini's ToolBarMask, magenta when absent).
TColor LineToolMaskColour();

// Gives every button whose kind has a picture in the strip that picture as its glyph; a button past the strip's
// end, or every button when the strip cannot be read, keeps no picture (its hint still names the tool). The
// number of buttons given a picture.
int LoadLineToolGlyphs(TLineToolBox& box, const std::string& stripPath, TColor mask);
