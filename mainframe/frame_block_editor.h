// The tools menu's 板块设置, which the quote board's item of that name also runs: the user's blocks listed for
// creating, changing and deleting them.
#pragma once

#include "mainframe/tmframe.h"

// MenuItem144Click.
const FrameHandlerBlock& BlockEditorHandlerBlock();
