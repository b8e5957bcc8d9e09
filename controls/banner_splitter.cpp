// The splitter's face, then its owner's writing on it.
#include "controls/banner_splitter.h"

void TBannerSplitter::Paint() {
    TSplitter::Paint();
    if (OnPaint) OnPaint(this);
}
