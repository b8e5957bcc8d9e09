// The main window's side of pages: the page list, the page files and the page manager as the page menu, the page
// bar and the page commands reach them (one interface, filled over the views), the last-page file, and the
// painting of the page bar: its background gradient, tab-shaped and gradient buttons, captions and arrows.
#pragma once

#include <cstdint>
#include <string>

#include "win32/wintypes.h"

class ShellPage;
class TToolButton;

// A page of the page list.
struct PageEntry {
    std::string name;
    std::string path;
};

class PageSide {
  public:
    virtual ~PageSide() = default;
    // The page list (PageList), its reload from the index and the folders, and its save to the index.
    virtual int PageCount() const = 0;
    virtual PageEntry PageAt(int index) const = 0;
    virtual void LoadPageList() = 0;
    virtual void SavePageList() = 0;
    // Whether the page file can be read as a page.
    virtual bool CanReadPage(const std::string& path) const = 0;
    // A new page of one empty cell owned by the main window, and the close and free of a page it replaces.
    virtual ShellPage* NewPage(HWND owner) = 0;
    virtual void ClosePage(ShellPage* page) = 0;
    // The page manager in delete mode with the page in use; true when it deleted a page.
    virtual bool RunPageManager(HWND owner, const char* pageInUse) = 0;
    // The keyboard wizard's chosen page (a page-list index).
    virtual int ChosenPage() const = 0;
    virtual void SetChosenPage(int index) = 0;
};

// The page side the main window uses; null until the views give one.
PageSide* GetPageSide();
void SetPageSide(PageSide* side);

// System pages live in the shipped page folder.
bool IsSystemPagePath(const std::string& path);

// The arrow zone of PageOther: the last 18 pixels of its width when it is not narrower than high, else the last 24
// of its height (button-relative x and y).
bool InPageArrowZone(int width, int height, int x, int y);
// Row y of a vertical gradient over rows rows: each channel top - trunc((top - bottom) * row / (rows - 1)).
COLORREF GradientRow(COLORREF top, COLORREF bottom, int row, int rows);
void PaintVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);

// The colours and the sizes the page buttons are painted with.
struct PageBarLook {
    COLORREF selectedTop = 0, selectedBottom = 0, normalTop = 0, text = 0, hotText = 0, border = 0;
    int buttonWidth = 26, buttonHeight = 20;
};
// One page button into rect: tab or gradient by hot and shape, then its caption (one-character column when tall)
// and for PageOther its arrow.
void PaintPageButton(HDC dc, const RECT& rect, const std::string& caption, bool pageOther, bool hot,
                     const PageBarLook& look);
// Wide characters of the ANSI text one by one in lines as wide as the rectangle, down to its bottom.
void DrawWrappedTextW(HDC dc, const char* text, int length, const RECT& rect);
