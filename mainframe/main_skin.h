// The main window's skin: the bitmaps and colours of ".\skin\<layout>\<number>\", the toolbar layout of the two
// layouts (toolbar left or on top), the status bar's background, and the skinned drawing of the toolbar and the
// page bar's left cap. The state lives in one MainSkin object; the frame's handlers call its routines on the
// frame's components, which it reaches through MainSkinParts, and on the page and view tools, which it asks of the
// frame through MainSkinSide.
#pragma once

#include <string>
#include <vector>

#include "vcl/toolbar.h"
#include "views/view_attr.h"
#include "win32/wingdi.h"

class EMenuBar;
class TPanel;
class TOwnerDrawPanel;
class TSplitter;

// The frame's components that the skin sizes, colours and draws.
struct MainSkinParts {
    HWND frame = nullptr;
    TPanel* Panel9 = nullptr;
    EMenuBar* MenuBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    // ToolButton1, 2, 3, 4, 5, 14, 9, 6, 7, 15, 23, LineBtn, 19, 18, 17 and ToolButton1 again.
    std::vector<TToolButton*> wrapList;
    TToolButton* ToolButton2 = nullptr;
    TToolButton* ToolButton3 = nullptr;
    TPanel* PagePanel = nullptr;
    TOwnerDrawPanel* PageLeftPanel = nullptr;
    TToolBar* PageBar = nullptr;
    std::vector<TToolButton*> pageButtons;  // Page1 … Page13, PageOther
    TPanel* StatusBar = nullptr;
    TOwnerDrawPanel* Panel1 = nullptr;
    TOwnerDrawPanel* Panel2 = nullptr;
    TOwnerDrawPanel* Panel5 = nullptr;
    TOwnerDrawPanel* Panel6 = nullptr;
    TSplitter* Splitter1 = nullptr;
    TSplitter* Splitter2 = nullptr;
};

// What the skin asks of the main frame beyond its components: the page window, when it exists (its three border
// colours, a repaint without erasing, its active cell's view kind), and the frame's view tool groups.
class MainSkinSide {
  public:
    virtual ~MainSkinSide() = default;
    virtual bool PageWindowExists() = 0;
    virtual void SetPageBorders(COLORREF active, COLORREF border, COLORREF inner) = 0;
    virtual void InvalidatePageWindow() = 0;
    // Blank when the page has no active cell.
    virtual ViewKind ActiveViewKind() = 0;
    virtual void ShowViewTools(bool show, int group) = 0;
};

// The skin folder and its skin.ini for the current SkinLayout and SkinNumber.
std::string SkinFolder();
std::string SkinIniPath();

class MainSkin {
  public:
    explicit MainSkin(MainSkinSide& side) : side_(side) {}
    MainSkin(const MainSkin&) = delete;
    MainSkin& operator=(const MainSkin&) = delete;
    ~MainSkin();

    void LoadSkin(MainSkinParts& parts);
    void ApplyLayout(MainSkinParts& parts);
    void StatusBarResize(MainSkinParts& parts);
    void ToolBar1AdvancedCustomDraw(TToolBar* bar, const TRect& rect, TCustomDrawStage stage, bool& defaultDraw);
    void ToolBar1AdvancedCustomDrawButton(TToolBar* bar, TToolButton* button, TCustomDrawState state,
                                          TCustomDrawStage stage, bool& defaultDraw);
    void PageLeftPanelDraw(HDC dc, const RECT& rect);
    void Panel9Resize(MainSkinParts& parts);

    // The toolbar background for a rectangle: ToolBarTop to ToolBarBottom row by row.
    void PaintToolBarBackground(HDC dc, const RECT& rect) const;
    // The status background of the last rebuild (null when it must be rebuilt); the status panels copy from it.
    HBITMAP StatusBackground() const { return statusBackground_; }
    int StatusBackgroundBuilds() const { return statusBuilds_; }

    HBITMAP toolBarImages = nullptr;
    int32_t toolBarImageWidth = 16, toolBarImageHeight = 16;
    COLORREF ToolBarTop = 0xFFFFFF, ToolBarBottom = 0xFFFFFF, ToolBarMask = 0xFFFFFF, PageBarTop = 0xFFFFFF,
             PageBarBottom = 0xFFFFFF, PageBarSelectedTop = 0xFFFFFF, PageBarSelectedBottom = 0xFFFFFF,
             PageBarNormalTop = 0xFFFFFF, PageBarNormalBottom = 0xFFFFFF, PageBarText = 0, PageBarHotText = 0,
             StatusCol = 0, StatusText = 0, StatusTextRed = 0, StatusTextGreen = 0, StatusTextYellow = 0,
             Splitter = 0xFFFFFF, HotBackground = 13041111, CtrlBorder = 0, WindowBorderOuter = 0,
             WindowBorderMiddle = 0xFFFFFF, WindowBorderInner = 0xFFFFFF;

  private:
    void BuildStatusBackground(int width, int height);
    MainSkinSide& side_;
    HBITMAP statusBackground_ = nullptr;
    int statusBuilds_ = 0;
};
