// TMsgForm: the news view (kind 0x2003). Web mode shows the web news server's pages or a web-page cell's address in
// the HTML view; list mode shows the news index by type tabs, branch tabs and a title search, with an article pane
// beside the list, and the view's printing, copying, saving and font zoom.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "info/news_index.h"
#include "info/news_types.h"
#include "vcl/dialogs.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/richedit.h"
#include "views/mv_child.h"

class TCppWebBrowser;
class TVXPageTab;
class TXPButton;
class TXPComboBox;

// The news view's class, registered with the view factory for kind 0x2003.
void RegisterNewsView();
// Puts the news views' browser filter in front of the application's message filter; the main window does it once, with
// its other hooks.
void InstallNewsBrowserHook();

class TMsgForm : public TChildView {
  public:
    // webPage: 0 for a view read from a page file or a web-page cell just made, 1 for a view made in a new cell.
    TMsgForm(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
             PageNode* node, uint8_t webPage);
    ~TMsgForm() override;

    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void PrintView() override;
    void OnViewShown() override;
    void FocusView() override;
    void ApplyStyle() override;
    void UpdateHotkeyCaptions() override {}                  // its menus carry no hot keys
    void CollectStocks(EArray<STKMS>* /*list*/) override {}  // news shows no quotes
    void OnActivated() override {}  // the page frames the active cell; the list and article stay
    void OnDeactivated() override {}
    void RepaintSpeedColumn() override {}            // no speed column
    void SimulatedKeyDown(WORD /*key*/) override {}  // the page's step buttons step charts only
    void CaptureViewState() override {}              // what it shows is kept in its attributes
    void ToggleTickChart() override {}               // not a trend
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}

    void FormActivate(TObject* Sender);
    void FormResize(TObject* Sender);
    void NewsListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void NewsListDblClick(TObject* Sender);
    void RichEdit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void RichEdit1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ComboBox1Click(TObject* Sender);
    void ComboBox1Enter(TObject* Sender);
    void ComboBox1Exit(TObject* Sender);
    void ComboBox1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void XPButton1Click(TObject* Sender);
    void SearchPageTabChange(TObject* Sender, int Index);
    void BranchPageTabTitleChange(TObject* Sender, int Index);
    void NSelTypesClick(TObject* Sender);
    void N3Click(TObject* Sender);
    void N4Click(TObject* Sender);
    void N7Click(TObject* Sender);
    void N8Click(TObject* Sender);
    void B1Click(TObject* Sender);
    void P1Click(TObject* Sender);
    void NewsBrowserPanelResize(TObject* Sender);

    void BuildTypeTabs();
    void BuildBranchTabs(const cls_msg_search* type);
    void FillNewsList(const NewsBranch* branch);
    void SearchTitles(const char* text);
    void LoadSearchHistory();
    void SaveSearchHistory();
    // Acts on messages for the browser panel or a window in it; false when the message goes on to the next filter.
    bool AppMessageHook(MSG& msg, bool& handled);

    bool WebMode() const { return webMode_; }
    int CurrentType() const { return currentType_; }
    const std::vector<uint8_t>& TypeTabs() const { return typeTabs_; }
    const std::array<std::string, 5>& SearchHistory() const { return history_; }
    // The address the browser was sent to (GBK).
    const std::string& Address() const { return address_; }
    int ZoomLevel() const { return textZoom; }
    // A line at the top of a list that shows the flashes of every type or of this one.
    void InsertFlashLine(const char* line, int32_t newsId);

    TPopupMenu* PopupMenu2 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TMenuItem *N3 = nullptr, *N4 = nullptr, *N7 = nullptr, *N8 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem *B1 = nullptr, *P1 = nullptr;
    TPopupMenu* PopupMenu3 = nullptr;
    TMenuItem* NSelTypes = nullptr;
    TRichEdit* RichEdit1 = nullptr;
    TListBox* NewsList = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel3 = nullptr;
    TVXPageTab* SearchPageTab = nullptr;
    TVXPageTab* BranchPageTab = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* Panel2 = nullptr;
    TXPComboBox* ComboBox1 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TPanel* NewsBrowserPanel = nullptr;
    TCppWebBrowser* WebNewsBrowser = nullptr;
    TLabel* HINT = nullptr;

  protected:
    void WndProc(TMessage& message) override;

  private:
    // The construction's steps: the components and their layout, the popup menus, the events, the first face.
    void BuildControls();
    void BuildPopupMenus();
    void BindEvents();
    void ShowFirstFace(uint8_t webPage);

    void FormClose(TObject* Sender, TCloseAction& Action);
    void ShowItem(int type, int32_t newsId);
    void LeaveArticlePane();
    void ShowLines(const std::vector<struct NewsLine>& lines);
    // Fills the list from the index through the filter, with the "more news" line when asked.
    void ListIndexLines(const struct NewsListFilter& filter, bool moreLine);
    void DrawNewsItem(int index, const TRect& rect, TOwnerDrawState state);
    void SetListFonts();
    void Navigate(const std::string& address);
    void ShowFetchFailure();

    std::vector<NewsIndexRecord> records_;
    int currentType_ = 0;
    std::vector<uint8_t> typeTabs_;
    std::vector<const NewsBranch*> branches_;
    std::array<std::string, 5> history_;
    bool webMode_ = false;
    bool fetchFailed_ = false;
    bool closed_ = false;
    std::string address_;
};
