// EMenuBar: the main window's top strip. It draws the main menu's top-level items and opens their drop-downs as
// native popup menus, acts as the title bar (caption, drag to move, double-click to maximize or restore) and holds
// the window buttons and two command zones of the skin's right-hand image. Its look is the skin's.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ewnd.h"
#include "core/window_messages.h"

class TMainMenu;
class TMenuItem;

// The skin folder ".\skin\<SkinLayout>\<SkinNumber>\"; set by the menu bar's constructor.
extern int32_t SkinLayout;
extern int32_t SkinNumber;

// Fills a native popup menu from the visible children of parent, ids from firstId; a parent's id follows its
// descendants'. The next free id.
int CopyMenuToPopup(HMENU popup, TMenuItem* parent, int firstId);
// Clicks the item whose id CopyMenuToPopup gave out (counting from counter): 0 when found, else the next counter.
int ClickMenuItemById(TMenuItem* parent, int id, int counter);

class EMenuBar : public EWnd {
  public:
    explicit EMenuBar(TMainMenu* menu);
    ~EMenuBar() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetCaption(const char* text);
    void LayoutItems();
    void Resize(int width, int height);
    // The whole bar for a client size: background cache, buttons, items, caption.
    void Paint(HDC dc, int w, int h);
    // Composes the background cache for the size (images and the gradient between them).
    void ComposeBackground(HDC dc, int w, int h);

    // Written by the skin loader only; the bar reads them.
    HBITMAP leftImage = nullptr, rightImage = nullptr, minImage = nullptr, maxImage = nullptr, restoreImage = nullptr,
            closeImage = nullptr;
    COLORREF menuTextColour = 0, highlightTextColour = 0, hotBackgroundColour = 0, ctrlBorderColour = 0,
             captionTextColour = 0;
    char itemFontFace[32] = {};
    int32_t itemFontHeight = 0;
    char captionFontFace[32] = {};
    int32_t captionFontHeight = 0;
    int32_t captionFontStyle = 0;
    // Dropping the cached size makes the next paint recompose the background.
    void ForgetBackground() { cachedW_ = cachedH_ = capacityW_ = capacityH_ = 0; }

    const char* Caption() const { return caption_; }
    int HotItem() const { return hotItem_; }
    int FittingItems() const { return fittingItems_; }
    const std::vector<RECT>& ItemRects() const { return rects_; }
    int BackgroundCompositions() const { return compositions_; }

  private:
    TMenuItem* ShownItem(int position) const;
    int HitTest(int x, int y) const;
    int CountFitting(int w) const;
    HWND MainFrame() const;
    bool FrameMaximized() const;
    void PostToFrame(UINT message, WPARAM wParam);
    void InvalidateItem(int index);
    void OpenItem(int index);
    LRESULT LeftButtonDown(int x, int y);

    char caption_[64] = {};
    int32_t leaveTracking_ = 0;
    int32_t pressX_ = -1, pressY_ = -1;
    int32_t hotItem_ = -1;
    int32_t fittingItems_ = 0;
    HBITMAP cache_ = nullptr;
    void* cacheBits_ = nullptr;
    int32_t cachedW_ = 0, cachedH_ = 0, capacityW_ = 0, capacityH_ = 0;
    int compositions_ = 0;
    TMainMenu* menu_;
    std::vector<RECT> rects_;
};

// The row gradient between two images in a 32-bit top-down DIB (pitch in pixels): for each of rows, the columns
// strictly between xLeft (the left image's last column) and xRight (the right image's first) blend from the
// colour at xLeft to the colour at xRight; a single column between them takes the left colour.
void FillGradientBetween(uint32_t* pixels, int pitch, int rows, int xLeft, int xRight);
