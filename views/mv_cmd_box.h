// TMVCmdBox: the strip of glyph buttons in the top-right corner of a page cell or a chart (zoom or restore, close,
// splits, stepping, information panel, period menu); a click activates the cell and posts the button's message.
#pragma once

#include <cstdint>

#include "core/ewnd.h"

class TMultiViewChild;

// Button codes.
constexpr int32_t kBoxSpacer = -1;
constexpr int32_t kBoxClose = 0;
constexpr int32_t kBoxZoom = 1;
constexpr int32_t kBoxRestore = 2;
constexpr int32_t kBoxSplitH = 3;
constexpr int32_t kBoxSplitV = 4;
constexpr int32_t kBoxStepLeft = 5;
constexpr int32_t kBoxStepRight = 6;
constexpr int32_t kBoxInfoPanel = 7;
constexpr int32_t kBoxPeriod = 8;

constexpr int kBoxHeight = 14;
constexpr COLORREF kBoxHotColor = 0x3F96FF;

class TMVCmdBox : public EWnd {
  public:
    TMVCmdBox(TMultiViewChild* parentView, const int32_t* codes, int count);
    ~TMVCmdBox() override;

    void UpdateColors();
    void Refresh();
    void MoveTo(int x, int y);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Click(int index, POINT screenPoint);

    // The button under x (client), or -1.
    int ButtonAt(int x) const;
    // Renders the strip into a DC at (0, 0): background, glyphs and frames.
    void Render(HDC dc) const;
    // The line colour for a background: dark backgrounds get light lines.
    static COLORREF LineColorFor(COLORREF background);

    TMultiViewChild* parent;
    int32_t hotIndex = -1;
    uint8_t tracking = 0;
    int32_t codes[8] = {};
    int32_t count = 0;
    int32_t reserved[2] = {};
    int32_t boxWidth = 0;
    int32_t boxHeight = kBoxHeight;
    HBITMAP bitmap = nullptr;
    COLORREF background = 0;
    COLORREF lineColor = 0;
    COLORREF hotColor = kBoxHotColor;
};
