// The quote board's block tab-set colours, written by the skin loader from skin.ini [Color].
#pragma once

#include "win32/wintypes.h"

extern COLORREF TabSetColor;
extern COLORREF TabSetLightColor;
extern COLORREF TabSetCaptionColor;
extern COLORREF TabSetColColor;
extern COLORREF TabSetHotColor;
extern COLORREF TabSetHotLightColor;
extern COLORREF TabSetHotCaptionColor;
