// The block tab-set colours, at the skin's defaults until a skin is loaded.
#include "controls/tab_set_colours.h"

COLORREF TabSetColor = 0;
COLORREF TabSetLightColor = 0xFFFFFF;
COLORREF TabSetCaptionColor = 0xFFFFFF;
COLORREF TabSetColColor = 0xFFFFFF;
COLORREF TabSetHotColor = 0xFFFFFF;
COLORREF TabSetHotLightColor = 0;
COLORREF TabSetHotCaptionColor = 0;
