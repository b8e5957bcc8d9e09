// The news view: construction and its two faces, the type and branch tabs, the list, the search box, the article
// pane's commands, printing, style and zoom, and the browser's message filter.
#include "info/news_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "controls/vx_page_tab.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/openable_address.h"
#include "core/refer_mgr.h"
#include "core/string_helpers.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/message_pages.h"
#include "info/news_list.h"
#include "info/rich_edit_link.h"
#include "info/sel_news_types.h"
#include "info/text_export.h"
#include "vcl/application.h"
#include "vcl/formbuilder.h"
#include "vcl/printers.h"
#include "vcl/webbrowser.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/win32.h"

namespace {

// Room for an address and its NUL, so ShowFirstFace cuts the addresses it builds to 255
// characters.
constexpr size_t kAddressSize = 256;
// ViewCommand keeps textZoom between 0 and this, and SetListFonts adds it to the scheme's font
// height.
constexpr int kMaxZoom = 10;

TMultiViewChild* MakeNewsView(TMultiViewMain* owner, uint8_t newsList, const VIEW_ATTR_15* attributes,
                              MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history, PageNode* node) {
    // The factory's newsList byte arrives as the constructor's webPage: 0 asks for the page named
    // in the cell's attributes, any other value for the configured web page or the list.
    return new TMsgForm(owner, attributes, cellData, history, node, newsList);
}

// The open news views, for the browser filter that routes by target window.
std::vector<TMsgForm*>& OpenNewsViews() {
    // The pointers are not owned. The constructor adds a view and FormClose, which the destructor
    // also runs, takes it out, so the filter does not call a destroyed view.
    static std::vector<TMsgForm*> views;
    return views;
}

// The tick of the last left click in an article pane, shared by all news views. 0 means no click
// is waiting, which is why RichEdit1MouseDown turns a real tick of 0 into 1.
uint32_t LastPaneClick = 0;

// The first call measures and the second fills. The length passed leaves out the NUL, since the
// string brings its own. The bytes are read in the system's ANSI code page, and text that is empty
// or cannot be converted gives an empty string.
std::u16string Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0);
    std::u16string wide(size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), reinterpret_cast<LPWSTR>(wide.data()), n);
    return wide;
}

// A window counts as within itself, and so does a descendant at any depth. A null handle on either
// side gives false.
bool Within(HWND outer, HWND window) {
    return outer && window && (outer == window || IsChild(outer, window));
}

}  // namespace

void RegisterNewsView() {
    RegisterViewClass(ViewKind::News, MakeNewsView);
}

void InstallNewsBrowserHook() {
    // The handler set before is captured by value and called last, so installing the filter keeps
    // the chain. Each further call would put one more filter in front of it.
    TMessageEvent previous = Application->OnMessage;
    Application->OnMessage = [previous](MSG& msg, bool& handled) {
        // The first view that returns true ends the search. A message that none of them takes goes
        // on to the earlier handler.
        for (TMsgForm* view : OpenNewsViews())
            if (view->AppMessageHook(msg, handled)) return;
        if (previous) previous(msg, handled);
    };
}

TMsgForm::TMsgForm(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                   EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode, uint8_t webPage)
    : TChildView(pageOwner, initial, cellData, cellHistory, cellNode) {
    // Without attributes from the caller the view starts from the defaults of its kind. The kind
    // is then set in either case, whatever the given attributes said.
    if (initial)
        attr = *initial;
    else
        InitViewAttr(ViewKind::News, attr);
    attr.kind = ViewKind::News;
    // ShowFirstFace reads the field as a C string, so its last byte has to be a NUL.
    attr.url[sizeof attr.url - 1] = '\0';
    BuildControls();
    BuildPopupMenus();
    BindEvents();
    // The frame puts the filter in front of its own hooks once; the view joins those it serves.
    OpenNewsViews().push_back(this);
    // The first face comes last because it navigates and fills the tabs, which needs the controls
    // built and the browser's events bound.
    ShowFirstFace(webPage);
}

void TMsgForm::BuildControls() {
    SetBounds(0, 0, 424, 333);
    GetFont()->SetName("Tahoma");
    // clang-format off
    BuildComponents(this, {
        {PrintDialog1, "PrintDialog1"},
        {SaveDialog1, "SaveDialog1"},
        {RichEdit1, "RichEdit1", 0, 49, 424, 284},
        {NewsList, "NewsList", 0, 49, 424, 284},
        {Panel1, "Panel1", 0, 0, 424, 49},
        {Panel3, "Panel3", 0, 0, 424, 16, nullptr, "Panel1"},
        {SearchPageTab, "SearchPageTab", 0, 0, 404, 16, nullptr, "Panel3"},
        {Panel4, "Panel4", 404, 0, 20, 16, nullptr, "Panel3"},
        {BranchPageTab, "BranchPageTab", 0, 16, 264, 33, nullptr, "Panel1"},
        {Panel2, "Panel2", 264, 16, 160, 33, nullptr, "Panel1"},
        {ComboBox1, "ComboBox1", 4, 6, 105, 21, nullptr, "Panel2"},
        {XPButton1, "XPButton1", 113, 5, 43, 23, "查找", "Panel2"},
        {NewsBrowserPanel, "NewsBrowserPanel", 0, 0, 424, 333},
        {HINT, "HINT", 92, 154, -1, -1, "", "NewsBrowserPanel"},
        {WebNewsBrowser, "WebNewsBrowser", 0, 0, 424, 333, nullptr, "NewsBrowserPanel"},
    });
    // clang-format on
    for (TPanel* panel : {Panel1, Panel2, Panel3, Panel4, NewsBrowserPanel}) {
        panel->BevelOuter = bvNone;
        panel->Caption = "";
    }
    // Panel1 holds the type tabs in its upper strip and the branch tabs with the search box in the
    // lower one. The right-aligned panels keep their width and the tabs take the rest, so a resize
    // changes the width of the tabs alone.
    Panel1->Align = alTop;
    Panel3->Align = alTop;
    Panel4->Align = alRight;
    SearchPageTab->Align = alClient;
    Panel2->Align = alRight;
    BranchPageTab->Align = alClient;
    BranchPageTab->GetFont()->SetName("黑体");
    BranchPageTab->GetFont()->SetStyle(fsBold);
    BranchPageTab->Slope = 0;
    NewsList->Align = alClient;
    // Owner drawing is what makes DrawNewsItem run and lets ApplyStyle and the zoom set the row
    // height.
    NewsList->Style = lbOwnerDrawFixed;
    RichEdit1->Align = alClient;
    RichEdit1->SetReadOnly(true);
    RichEdit1->ScrollBars = ssVertical;
    RichEdit1->GetFont()->SetCharset(GB2312_CHARSET);
    // The article pane and the list fill the same client area, so one must be hidden while the
    // other shows. NewsListDblClick and LeaveArticlePane swap them.
    RichEdit1->SetVisible(false);
    NewsBrowserPanel->SetVisible(false);
    // One row for each of the five searches kept in history_.
    ComboBox1->DropDownCount = 5;
    SaveDialog1->Options = ofOverwritePrompt | ofPathMustExist | ofNoReadOnlyReturn;
}

void TMsgForm::BuildPopupMenus() {
    // The view owns each item and the parent menu lists it. Separators, captioned "-", pass a null
    // click and so get no handler.
    const auto menuItem = [this](TMenuItem* parent, const char* caption, TNotifyEvent click) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        if (click) item->OnClick = std::move(click);
        parent->Add(item);
        return item;
    };
    PopupMenu2 = new TPopupMenu(this);
    N8 = menuItem(PopupMenu2->GetItems(), "后退        ESC", [this](TObject* s) { N8Click(s); });
    menuItem(PopupMenu2->GetItems(), "-", nullptr);
    N3 = menuItem(PopupMenu2->GetItems(), "复制(&C)", [this](TObject* s) { N3Click(s); });
    N4 = menuItem(PopupMenu2->GetItems(), "另存为(&A)", [this](TObject* s) { N4Click(s); });
    menuItem(PopupMenu2->GetItems(), "-", nullptr);
    N7 = menuItem(PopupMenu2->GetItems(), "打印(&P)", [this](TObject* s) { N7Click(s); });
    PopupMenu1 = new TPopupMenu(this);
    B1 = menuItem(PopupMenu1->GetItems(), "后退        ESC", [this](TObject* s) { B1Click(s); });
    menuItem(PopupMenu1->GetItems(), "-", nullptr);
    P1 = menuItem(PopupMenu1->GetItems(), "打印(&P)", [this](TObject* s) { P1Click(s); });
    PopupMenu3 = new TPopupMenu(this);
    NSelTypes = menuItem(PopupMenu3->GetItems(), "新闻类型(&T)", [this](TObject* s) { NSelTypesClick(s); });
    NSelTypes->SetShortCut(ShortCut('A', scCtrl));
    // The article pane has its own menu because copying and saving work on its text. The list and
    // the bare view share the one with back and print.
    RichEdit1->SetPopupMenu(PopupMenu2);
    NewsList->SetPopupMenu(PopupMenu1);
    SearchPageTab->SetPopupMenu(PopupMenu3);
    SetPopupMenu(PopupMenu1);
}

void TMsgForm::BindEvents() {
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
    NewsList->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
    NewsList->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { NewsListKeyDown(s, k, sh); };
    NewsList->OnDblClick = [this](TObject* s) { NewsListDblClick(s); };
    NewsList->OnDrawItem = [this](TWinControl*, int i, TRect r, TOwnerDrawState st) { DrawNewsItem(i, r, st); };
    RichEdit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { RichEdit1KeyDown(s, k, sh); };
    RichEdit1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RichEdit1MouseDown(s, b, sh, x, y);
    };
    ComboBox1->OnClick = [this](TObject* s) { ComboBox1Click(s); };
    ComboBox1->OnEnter = [this](TObject* s) { ComboBox1Enter(s); };
    ComboBox1->OnExit = [this](TObject* s) { ComboBox1Exit(s); };
    ComboBox1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { ComboBox1KeyDown(s, k, sh); };
    XPButton1->OnClick = [this](TObject* s) { XPButton1Click(s); };
    SearchPageTab->OnTitleChange = [this](TObject* s, int i) { SearchPageTabChange(s, i); };
    BranchPageTab->OnTitleChange = [this](TObject* s, int i) { BranchPageTabTitleChange(s, i); };
    NewsBrowserPanel->OnResize = [this](TObject* s) { NewsBrowserPanelResize(s); };
    // The browser's links open inside the view only as web pages.
    WebNewsBrowser->OnBeforeNavigate2 = [this](TObject*, const TWebNavigation& navigation, bool& cancel) {
        std::string address;
        // The narrow copy serves the test alone: each UTF-16 unit outside ASCII becomes '?', while
        // the browser still loads the address it was given.
        for (char16_t c : navigation.URL) address += c < 0x80 ? char(c) : '?';
        // An empty address and one beginning with "file:" pass as well; anything else that
        // WebAddress refuses is cancelled.
        if (!navigation.URL.empty() && !WebAddress(address) && address.rfind("file:", 0) != 0) cancel = true;
        // A navigation that goes ahead clears an earlier failure, or OnDocumentComplete would keep
        // the browser hidden after a later page had loaded.
        if (!cancel) fetchFailed_ = false;
    };
    // The page shows once it is in; until then, or when it cannot be had, the hint says why the cell is empty.
    WebNewsBrowser->OnNavigateError = [this](TObject*, const std::u16string&, int) { ShowFetchFailure(); };
    WebNewsBrowser->OnDocumentComplete = [this](TObject*, const std::u16string&) {
        // The browser also reports completion for its own error page. The flag set by
        // OnNavigateError keeps that page from covering the hint.
        if (!fetchFailed_) WebNewsBrowser->SetVisible(true);
    };
}

void TMsgForm::ShowFetchFailure() {
    // The flag is used by both faces: here it keeps the browser hidden, and on the list face
    // ListIndexLines turns it into status lines.
    fetchFailed_ = true;
    WebNewsBrowser->SetVisible(false);
    HINT->Caption = "无法获取新闻";
}

// The web face when web news is on or the cell names a page; else the list face with its tabs and search history.
void TMsgForm::ShowFirstFace(uint8_t webPage) {
    // The buffer gets its full size once. ListIndexLines and ShowItem both have GetLatest fill it
    // from the start, so neither may count on what the other left there.
    records_.resize(kNewsIndexSaved);
    // The types have to be loaded before a tab is chosen, since BuildBranchTabs takes a type's
    // branches from that list.
    LoadNewsTypes();
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // A missing setting counts as web news being on.
    const bool webNews = settings->GetInt(CFG_SETTING, "News", "WebNews", 1) == 1;
    std::string address;
    // The web news search keeps a bare host; the browser takes it as a web address.
    if (webNews) address = MessageServerBase().substr(0, kAddressSize - 1);
    // A cell that asks for its page but names none is treated as a plain news cell: the configured
    // page with web news on, else the list.
    if (webPage == 0 && attr.url[0] == '\0') webPage = 1;
    if (webNews) {
        const std::string oem = settings->GetString(CFG_USERSETTING, "News", "OEM", "").substr(0, 31);
        // An OEM value of "abc" adds "/Index/abcIndex.html" to the server's base. The value is cut
        // to 31 characters and the whole address to 255.
        if (!oem.empty()) address = (address + "/Index/" + oem + "Index.html").substr(0, kAddressSize - 1);
    }
    ApplyStyle();
    if (webNews || webPage == 0) {
        const std::string shown = webPage == 0 ? std::string(attr.url) : address;
        // The browser and the hint share one panel, so the browser stays hidden until
        // OnDocumentComplete shows it. Otherwise it would cover the waiting text.
        WebNewsBrowser->SetVisible(false);
        HINT->Caption = "正在获取新闻，请稍候...";
        Navigate(shown);
        NewsBrowserPanel->SetVisible(true);
        Panel1->SetVisible(false);
        // The list's window, made again for its owner-drawn style, lies above the browser's panel; this face never
        // shows it, so it goes rather than cover the page.
        NewsList->SetVisible(false);
        // From here on the list's entry points stand aside: InsertFlashLine and ShowItem return at
        // once, and OnViewShown does not fill the list.
        webMode_ = true;
        // No server answered the web news search, or the cell names no page.
        if (shown.empty()) ShowFetchFailure();
    } else {
        // The list comes from the index; the day's index is fetched from the chosen server when there is one.
        if (TNewsIndex* index = GetNewsIndex(); index && !index->busy)
            fetchFailed_ = !RefreshNewsIndexFromServer(*index);
        // This makes the tabs but lists no news. The lines come when OnViewShown selects the first
        // tab.
        BuildTypeTabs();
        LoadSearchHistory();
        UpdateHotkeyCaptions();
    }
    FormResize(this);
}

TMsgForm::~TMsgForm() {
    TCloseAction action = caFree;
    // A view destroyed without being closed still gets its closing work done. After a normal
    // close, closed_ makes this call return at once.
    FormClose(this, action);
}

void TMsgForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (closed_) return;
    closed_ = true;
    TMultiViewChild::FormClose(Sender, Action);
    records_ = {};
    Action = caFree;
    // Passing -1 for both sizes asks Windows to drop as many of the process's pages from physical
    // memory as it can. Nothing is freed by it; the pages come back when they are touched.
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
    auto& views = OpenNewsViews();
    // Once out of the list, the view no longer gets messages from the browser filter.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void TMsgForm::Navigate(const std::string& address) {
    address_ = address;
    const std::u16string wide = Wide(address);
    WebNewsBrowser->Navigate2(reinterpret_cast<LPCWSTR>(wide.c_str()));
}

void TMsgForm::BuildTypeTabs() {
    SearchPageTab->ClearTitle();
    // typeTabs_ runs parallel to the titles: entry i is the type of tab i, and the 0 at the front
    // stands for all types. Each title added needs its entry, or the tabs would select the wrong
    // type.
    typeTabs_.assign(1, 0);
    SearchPageTab->AddTitle("所有类型");
    // The filter is read from the files again rather than taken from NewsTypeFilter. A type named
    // in both sections of the names file gets two tabs with the same number.
    for (const NewsTypeName& type : NamedNewsTypes(ReadNewsFilter(), true)) {
        if (typeTabs_.size() >= size_t(TVXPageTab::kMaxTitles)) break;
        typeTabs_.push_back(uint8_t(type.type));
        SearchPageTab->AddTitle(type.name.c_str());
    }
}

void TMsgForm::SearchPageTabChange(TObject*, int Index) {
    Activate();
    NewsList->Items->Clear();
    // The list is hidden while an article shows, so the pane has to go before the list can take
    // the focus.
    LeaveArticlePane();
    if (NewsList->Visible && NewsList->HandleAllocated()) NewsList->SetFocus();
    // An index without a tab falls back to type 0, which means all types.
    currentType_ = Index >= 0 && Index < int(typeTabs_.size()) ? typeTabs_[size_t(Index)] : 0;
    // No record has id 0, so the tab of all types finds none and gets just the branch tab that
    // shows everything.
    BuildBranchTabs(FindNewsType(currentType_));
    // The first branch is chosen by a direct call, so the list fills without waiting for the tab
    // control to report a change. It must follow BuildBranchTabs, which sets up the branches it
    // looks in.
    BranchPageTabTitleChange(BranchPageTab, 0);
}

void TMsgForm::BuildBranchTabs(const cls_msg_search* type) {
    // branches_ runs parallel to the branch titles. The null at the front belongs to the tab of
    // everything and means that no keywords are applied.
    branches_.assign(1, nullptr);
    std::unique_ptr<TStringList> titles(new TStringList);
    titles->Add(" 全部 ");
    for (int m = 0; type && m < kNewsBranchCount && branches_.size() < 130; ++m) {
        const NewsBranch& branch = type->branches[m];
        // An empty name marks the end, because ReadNewsType leaves the first branch without
        // keywords and those after it zeroed.
        if (!branch.name[0]) break;
        char name[sizeof branch.name + 1] = {};
        memcpy(name, branch.name, sizeof branch.name);
        titles->Add(name);
        branches_.push_back(&branch);
    }
    BranchPageTab->SetTitles(titles.get());
}

void TMsgForm::BranchPageTabTitleChange(TObject*, int Index) {
    FillNewsList(Index >= 0 && Index < int(branches_.size()) ? branches_[size_t(Index)] : nullptr);
}

void TMsgForm::ShowLines(const std::vector<NewsLine>& lines) {
    TStrings* items = NewsList->Items;
    // Lines are added to those already there, which lets ListIndexLines put status lines above the
    // news; clearing is the caller's task. Each item's object slot carries a number, not a
    // pointer: a news id, or a negative value for day and status lines. NewsListDblClick reads it
    // back.
    items->BeginUpdate();
    for (const NewsLine& line : lines)
        items->AddObject(line.text.c_str(), reinterpret_cast<TObject*>(intptr_t(line.object)));
    items->EndUpdate();
}

void TMsgForm::FillNewsList(const NewsBranch* branch) {
    Activate();
    LeaveArticlePane();
    NewsListFilter filter;
    filter.branch = branch;
    ListIndexLines(filter, true);
}

void TMsgForm::SearchTitles(const char* text) {
    NewsListFilter filter;
    // A search covers the type of the current tab but no single branch, since BuildNewsLines looks
    // at the branch only when there is no search text.
    filter.search = text;
    ListIndexLines(filter, false);
    // Using the search box had blocked the hot keys. They are released here because the focus has
    // moved on to the list.
    HotKeysBlocked = 0;
}

void TMsgForm::ListIndexLines(const NewsListFilter& filter, bool moreLine) {
    NewsList->Items->Clear();
    TNewsIndex* index = GetNewsIndex();
    // While the index is busy its records are not read, and the waiting line is all the list
    // shows.
    if (index && index->busy) {
        NewsList->Items->AddObject(kNewsBusyLine, reinterpret_cast<TObject*>(intptr_t(kNewsStatusLine)));
    } else {
        // At most as many records as the buffer holds are taken, and n says how many of them are
        // valid. Without an index n is 0 and no news lines are built.
        const int n = index ? index->GetLatest(currentType_, records_.data(), int(records_.size())) : 0;
        // When the day's index could not be fetched the list says so: nothing to show, or the items kept here.
        ShowLines(NewsFetchStatusLines(fetchFailed_, index ? index->Count() : 0));
        ShowLines(BuildNewsLines(records_.data(), n, filter, ReferMgr()));
        // The line carries the status number instead of a news id, so a double click on it opens
        // nothing.
        if (moreLine) NewsList->Items->AddObject(kNewsMoreLine, reinterpret_cast<TObject*>(intptr_t(kNewsStatusLine)));
    }
    if (NewsList->HandleAllocated() && NewsList->Visible) NewsList->SetFocus();
}

void TMsgForm::InsertFlashLine(const char* line, int32_t newsId) {
    if (webMode_ || !line) return;
    // The line goes on top of whatever the list shows, without regard to the current type or
    // branch, and stays until the list is next filled. Its id lets a double click open the
    // article.
    NewsList->Items->InsertObject(0, line, reinterpret_cast<TObject*>(intptr_t(newsId)));
}

void TMsgForm::LoadSearchHistory() {
    ComboBox1->Items->Clear();
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int k = 1; k <= 5; ++k) {
        char key[32];
        snprintf(key, sizeof key, "NewsSearch%d", k);
        // The keys count from 1 and the array from 0, so NewsSearch1 is history_[0], the latest
        // search. Empty entries keep their place in the array but are left out of the box.
        history_[size_t(k - 1)] = settings->GetString(CFG_SETTING, "MRU", key, "").substr(0, 63);
        if (!history_[size_t(k - 1)].empty()) ComboBox1->Items->Add(history_[size_t(k - 1)].c_str());
    }
    if (ComboBox1->Items->Count > 0) ComboBox1->ItemIndex = 0;
}

void TMsgForm::SaveSearchHistory() {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int k = 1; k <= 5; ++k) {
        char key[32];
        snprintf(key, sizeof key, "NewsSearch%d", k);
        settings->WriteString(CFG_SETTING, "MRU", key, history_[size_t(k - 1)]);
    }
}

void TMsgForm::XPButton1Click(TObject*) {
    Activate();
    LeaveArticlePane();
    const std::string text = AnsiString(ComboBox1->Text).c_str();
    if (text.empty()) return;
    auto found = std::find(history_.begin(), history_.end(), text);
    // Text not found takes over the last slot, so the oldest search drops out.
    if (found == history_.end()) found = history_.end() - 1;
    // Rotating moves the chosen slot to the front and shifts those before it down by one. From
    // A,B,C,D,E a search for C gives C,A,B,D,E. A search for F brings E to the front, where the
    // next line overwrites it: F,A,B,C,D.
    std::rotate(history_.begin(), found, found + 1);
    history_[0] = text;
    SaveSearchHistory();
    ComboBox1->Items->Clear();
    for (const std::string& entry : history_)
        if (!entry.empty()) ComboBox1->Items->Add(entry.c_str());
    ComboBox1->ItemIndex = 0;
    SearchTitles(text.c_str());
}

void TMsgForm::ComboBox1KeyDown(TObject* Sender, WORD& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    // Zero marks the key as used. AppMessageHook looks for that to decide whether to swallow the
    // message.
    Key = 0;
    XPButton1Click(Sender);
}

void TMsgForm::ComboBox1Click(TObject*) {
    Activate();
    HotKeysBlocked = 1;
}

void TMsgForm::ComboBox1Enter(TObject*) {
    // Keys typed into the box are meant as text, so the frame's hot keys are held off until the
    // box is left or a search is run.
    HotKeysBlocked = 1;
}

void TMsgForm::ComboBox1Exit(TObject*) {
    HotKeysBlocked = 0;
}

void TMsgForm::LeaveArticlePane() {
    // With no article showing this does nothing, so callers need not check first. It leaves the
    // focus alone; N8Click and the list fillers set that themselves.
    if (!RichEdit1->Visible) return;
    RichEdit1->SetVisible(false);
    NewsList->SetVisible(true);
}

void TMsgForm::NewsListKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) {
        NewsListDblClick(Sender);
    } else if (Key == VK_ESCAPE) {
        // The message is posted, not sent, so this key handler has returned before the page acts
        // on the view named in the message.
        if (HWND page = PageWindow()) PostMessageA(page, WM_CELL_TOGGLE_VIEW, 0, LPARAM(this));
    }
}

// An item's article comes from the server of the day's index and covers the list until Esc, Enter or a double
// click; when it cannot be had the pane says so under the item's title. Day and status lines open nothing.
void TMsgForm::NewsListDblClick(TObject*) {
    const int line = NewsList->ItemIndex;
    if (line < 0 || line >= NewsList->Items->Count) return;
    const int32_t newsId = int32_t(intptr_t(NewsList->Items->GetObject(line)));
    // Day and status lines carry negative numbers and stop here.
    if (newsId <= 0) return;
    std::string article;
    if (!FetchNewsArticle(newsId, article)) {
        std::string title = AnsiString(NewsList->Items->Strings[line]).c_str();
        // The line's leading blanks go, so "  10/05  9:30 Title" starts at its date. A highlighted
        // line begins with the star and loses nothing.
        title.erase(0, title.find_first_not_of(' '));
        article = title + "\r\n\r\n" + kNewsFetchFailedLine + "\r\n";
    }
    RichEdit1->GetLines()->SetText(article.c_str());
    NewsList->SetVisible(false);
    RichEdit1->SetVisible(true);
    if (RichEdit1->HandleAllocated()) RichEdit1->SetFocus();
}

void TMsgForm::RichEdit1KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE || Key == VK_RETURN) N8Click(nullptr);
}

void TMsgForm::RichEdit1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    Activate();
    if (Button != mbLeft) return;
    uint32_t now = GetTickCount();
    if (now == 0) now = 1;
    // Two left clicks less than 300 ms apart go back to the list: clicks at 1000 and 1200 do,
    // while after 1000 and 1400 the second counts as a new first click.
    if (LastPaneClick != 0 && !TicksElapsed(LastPaneClick, now, 300)) {
        // Forgetting the click keeps a third quick one from counting as the second of another
        // pair.
        LastPaneClick = 0;
        N8Click(nullptr);
    } else {
        LastPaneClick = now;
    }
}

void TMsgForm::N8Click(TObject*) {
    // The menu, the keys, the double click and the BackToNewsList command all come through here.
    // If the list is already showing, just the focus is set.
    LeaveArticlePane();
    if (NewsList->HandleAllocated() && NewsList->Visible) NewsList->SetFocus();
}

void TMsgForm::B1Click(TObject*) {
    if (HWND page = PageWindow()) PostMessageA(page, WM_CELL_TOGGLE_VIEW, 0, LPARAM(this));
}

void TMsgForm::N7Click(TObject*) {
    PrintView();
}

void TMsgForm::P1Click(TObject*) {
    PrintView();
}

void TMsgForm::NSelTypesClick(TObject*) {
    // The tabs are rebuilt only when the dialog reports a change.
    if (ChooseNewsTypes(this)) BuildTypeTabs();
}

void TMsgForm::N3Click(TObject*) {
    const TColor colour = RichEdit1->GetFont()->GetColor();
    // A rich edit control copies text with its formatting, colour included. Black keeps text from
    // a dark scheme readable where it is pasted, and the scheme's colour is put back afterwards.
    RichEdit1->GetFont()->SetColor(clBlack);
    // With nothing selected the whole article is copied and the selection then removed, so the
    // pane looks as it did before.
    if (RichEdit1->GetSelLength() == 0) {
        RichEdit1->SelectAll();
        RichEdit1->CopyToClipboard();
        RichEdit1->SetSelLength(0);
    } else {
        RichEdit1->CopyToClipboard();
    }
    RichEdit1->GetFont()->SetColor(colour);
}

void TMsgForm::N4Click(TObject*) {
    if (!SaveDialog1->Execute()) return;
    const std::string name = std::string(AnsiString(SaveDialog1->FileName).c_str()).substr(0, 259);
    SaveLinesAsText(TextSaveName(name), RichEdit1->GetLines(), 259);
}

void TMsgForm::PrintView() {
    bool chosen;
    {
        // The hold ends with this block, so it covers the dialog but not the printing.
        DialogHold hold(DialogHold::ModalOnly);
        chosen = PrintDialog1->Execute();
    }
    if (!chosen) return;
    TPrinter* printer = Printer();
    if (!printer->BeginDoc()) return;
    PrintedLines page(printer);
    // What is printed is what shows. The article passes every line to Print, whereas the list
    // passes false and stops at the first line that Print refuses.
    if (RichEdit1->Visible) {
        for (int i = 0; i < RichEdit1->Lines->Count; ++i) page.Print(RichEdit1->Lines->Strings[i]);
    } else {
        // The list prints what fits on one page from its top line.
        for (int i = std::max(0, int(NewsList->TopIndex)); i < NewsList->Items->Count; ++i)
            if (!page.Print(NewsList->Items->Strings[i], false)) break;
    }
    printer->EndDoc();
}

void TMsgForm::SetListFonts() {
    const FontSetting& font = ColorScheme.fonts[kFontTextView];
    // The list needs two fonts set: its own, and that of its canvas, with which DrawNewsItem draws
    // and the row height is measured.
    for (TFont* f : {RichEdit1->GetFont(), NewsList->GetFont(), NewsList->Canvas->Font}) {
        f->SetCharset(1);
        f->SetName(font.face);
        // A negative height asks Windows for that character height without internal leading. A
        // zoom of 1 gives the scheme's own size: height 14 gives -14, and a zoom of 3 gives -16.
        f->SetHeight(-(font.height + textZoom - 1));
        f->SetStyle(TFontStyles(font.style & 0x0F));
    }
    RichEdit1->GetFont()->SetColor(TColor(SchemeColor(kColorTextViewText)));
    NewsList->GetFont()->SetColor(TColor(SchemeColor(kColorMessageText)));
    NewsList->Canvas->Font->SetColor(TColor(SchemeColor(kColorMessageText)));
}

void TMsgForm::ApplyStyle() {
    RichEdit1->Color = TColor(SchemeColor(kColorTextViewBackground));
    NewsList->Color = TColor(SchemeColor(kColorTextViewBackground));
    SetListFonts();
    // Measured after SetListFonts, because the row follows the new font. A text height of 20 gives
    // rows of 36.
    NewsList->ItemHeight = int(NewsList->Canvas->TextHeight("啊") * 1.8);
    Panel2->Color = TColor(SchemeColor(kColorTextViewBackground));
    Panel4->Color = TColor(SchemeColor(kColorTextViewBackground));
    SearchPageTab->Color = TColor(SchemeColor(kColorTextViewBackground));
    SearchPageTab->ActiveButtonColor = TColor(SchemeColor(kColorMessageContent));
    SearchPageTab->ActiveFontColor = TColor(SchemeColor(kColorMessageContentFace));
    SearchPageTab->ArrowColor = TColor(SchemeColor(kColorMessageContent));
    SearchPageTab->ButtonColor = TColor(SchemeColor(kColorMessageContentFace));
    SearchPageTab->SetFontColor(TColor(SchemeColor(kColorMessageContent)));
    BranchPageTab->Color = TColor(SchemeColor(kColorTextViewBackground));
    BranchPageTab->ActiveButtonColor = TColor(SchemeColor(kColorTextViewBackground));
    BranchPageTab->ActiveFontColor = TColor(SchemeColor(kColorTextViewTab));
    BranchPageTab->ArrowColor = TColor(SchemeColor(kColorTextViewSelectedTab));
    BranchPageTab->BorderColor = TColor(SchemeColor(kColorTextViewBackground));
    BranchPageTab->ButtonColor = TColor(SchemeColor(kColorTextViewBackground));
    BranchPageTab->SetFontColor(TColor(SchemeColor(kColorTextViewSelectedTab)));
    if (cmdBox) {
        // The command box is drawn as on a white view.
        const int32_t background = ColorScheme.colors[kColorBackground];
        // The command box takes its colours from the global scheme, so the background entry is
        // lent white for this one call. It has to be put back at once, or other drawing would use
        // it too.
        ColorScheme.colors[kColorBackground] = int32_t(RGB(255, 255, 255));
        cmdBox->UpdateColors();
        ColorScheme.colors[kColorBackground] = background;
        cmdBox->Refresh();
    }
    Invalidate();
}

void TMsgForm::DrawNewsItem(int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas* canvas = NewsList->Canvas;
    const bool selected = (state & odSelected) != 0;
    // A selected row swaps the two colours: the one that draws the text of other rows fills its
    // background, and the other way round.
    canvas->Brush->Color = TColor(SchemeColor(selected ? 27 : 26));
    // The fill comes before the index check, so a request for a row without an item still gets its
    // background.
    canvas->FillRect(rect);
    if (index < 0 || index >= NewsList->Items->Count) return;
    canvas->Font->SetColor(TColor(SchemeColor(selected ? 26 : 27)));
    SetBkMode(canvas->Handle, TRANSPARENT);
    const AnsiString text = NewsList->Items->Strings[index];
    // The text is centred in the row: 20 high in a row of 36, it starts 8 below the top.
    canvas->TextOut(rect.Left() + 2, rect.Top() + (rect.Height() - canvas->TextHeight(text)) / 2, text);
}

int32_t TMsgForm::ViewCommand(::ViewCommand code, const STKPTR&, int32_t a, int32_t) {
    if (code == ::ViewCommand::Periodic && a == 0 && RichEdit1->Visible && RichEdit1->HandleAllocated()) {
        // Each such periodic call turns the open article one page down by posting it a Page Down
        // key. With the list showing nothing happens.
        PostMessageA(RichEdit1->GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
    } else if (code == ::ViewCommand::ZoomStep) {
        const int before = textZoom;
        if (a > 0 && textZoom < kMaxZoom)
            ++textZoom;
        else if (a < 0 && textZoom > 0)
            --textZoom;
        // At either end of the range the step changes nothing, and fonts and rows are left as they
        // are.
        if (textZoom != before) {
            SetListFonts();
            // The canvas font has just changed, so the row height is measured again; with the old
            // one larger text would not fit its row.
            NewsList->ItemHeight = NewsList->Canvas->TextHeight("证") + 12;
            NewsList->Invalidate();
        }
    } else if (code == ::ViewCommand::BackToNewsList) {
        N8Click(N8);
    }
    return 0;
}

void TMsgForm::OnViewShown() {
    if (RichEdit1->HandleAllocated()) {
        SendMessageA(RichEdit1->GetHandle(), EM_AUTOURLDETECT, 1, 0);
        // The present mask is read first and the link bit added to it, so other notifications stay
        // on. Without that bit the control sends no EN_LINK and WndProc would have no link clicks
        // to handle.
        const LRESULT mask = SendMessageA(RichEdit1->GetHandle(), EM_GETEVENTMASK, 0, 0);
        SendMessageA(RichEdit1->GetHandle(), EM_SETEVENTMASK, 0, mask | ENM_LINK);
    }
    if (NewsList->HandleAllocated() && NewsList->Visible) NewsList->SetFocus();
    // This is what first fills the list. It also runs each time the view is shown again, which
    // returns it to the tab of all types.
    if (!webMode_) SearchPageTabChange(SearchPageTab, 0);
}

void TMsgForm::FocusView() {
    // The control that shows the news takes its keys (Esc among them); the hot keys stay with the frame until the
    // user clicks into the web page to use it.
    TWinControl* target = webMode_            ? static_cast<TWinControl*>(WebNewsBrowser)
                          : NewsList->Visible ? static_cast<TWinControl*>(NewsList)
                                              : static_cast<TWinControl*>(RichEdit1);
    // A control whose window does not exist yet cannot take the focus, so the base class decides
    // then.
    if (target && target->HandleAllocated())
        ::SetFocus(target->GetHandle());
    else
        TChildView::FocusView();
}

void TMsgForm::FormActivate(TObject*) {
    if (webMode_) {
        if (WebNewsBrowser->HandleAllocated()) WebNewsBrowser->SetFocus();
        // Once the web face is active its keys belong to the page, so the frame's hot keys are
        // held off.
        HotKeysBlocked = 1;
    } else if (NewsList->Visible) {
        if (NewsList->HandleAllocated()) NewsList->SetFocus();
    } else if (RichEdit1->HandleAllocated()) {
        RichEdit1->SetFocus();
    }
}

void TMsgForm::FormResize(TObject*) {
    NewsBrowserPanel->SetBounds(0, 0, ClientWidth, ClientHeight);
    // The hint sits at a fixed offset from the centre of the view. Its panel starts at 0,0, so the
    // view's coordinates hold inside it too.
    HINT->Left = ClientWidth / 2 - 120;
    HINT->Top = ClientHeight / 2 - 12;
    // Called directly, so that the browser gets its size even when the panel's bounds stay the
    // same.
    NewsBrowserPanelResize(NewsBrowserPanel);
}

void TMsgForm::NewsBrowserPanelResize(TObject*) {
    WebNewsBrowser->SetBounds(0, 0, NewsBrowserPanel->Width, NewsBrowserPanel->Height);
}

void TMsgForm::ShowItem(int type, int32_t newsId) {
    TNewsIndex* index = GetNewsIndex();
    // The web face has no list to look in, and a busy index cannot be read; in both cases the
    // request is dropped.
    if (webMode_ || (index && index->busy)) return;
    // A type without a tab of its own is looked for under all types.
    int tab = 0;
    for (size_t t = 1; t < typeTabs_.size(); ++t)
        if (typeTabs_[t] == type) {
            tab = int(t);
            break;
        }
    // This fills the list at once, so the lines searched below are those of the chosen tab. It
    // must come first, because it also sets currentType_ and closes an open article.
    SearchPageTabChange(SearchPageTab, tab);
    SearchPageTab->SetActiveTabItem(tab);
    if (!index) return;
    const int n = index->GetLatest(typeTabs_[size_t(tab)], records_.data(), int(records_.size()));
    bool found = false;
    // The item must be among the records taken and of a type the user may see. If not, the tab has
    // changed but no article opens.
    for (int i = n - 1; i >= 0 && !found; --i)
        found = records_[size_t(i)].newsId == newsId && NewsTypeAllowed(records_[size_t(i)].Type());
    if (!found) return;
    for (int line = 0; line < NewsList->Items->Count; ++line) {
        if (intptr_t(NewsList->Items->GetObject(line)) == newsId) {
            // NewsListDblClick opens the line at ItemIndex, so the line has to be selected before
            // the call.
            NewsList->ItemIndex = line;
            NewsListDblClick(NewsList);
            return;
        }
    }
}

void TMsgForm::WndProc(TMessage& message) {
    // Notifications can come before the pane has a window, so the pointer and the handle are
    // tested before anything is compared with them.
    if (message.Msg == WM_NOTIFY && message.LParam && RichEdit1 && RichEdit1->HandleAllocated()) {
        const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
        if (header->hwndFrom == RichEdit1->GetHandle() && header->code == EN_LINK) {
            // An ENLINK begins with an NMHDR. Only after the sender and the code have matched may
            // the same address be read as the larger structure.
            OnRichEditLink(GetHandle(), *reinterpret_cast<const ENLINK*>(message.LParam));
            message.Result = 0;
            return;
        }
    }
    if (message.Msg == WM_NEWS_OPEN_ITEM) {
        // WParam carries the type and LParam the news id.
        ShowItem(int(message.WParam), int32_t(message.LParam));
        message.Result = 0;
        return;
    }
    TChildView::WndProc(message);
}

bool TMsgForm::AppMessageHook(MSG& msg, bool& handled) {
    // The search box's keys arrive at its inner edit, which tells the box nothing of them.
    if (msg.message == WM_KEYDOWN && ComboBox1->HandleAllocated() && Within(ComboBox1->GetHandle(), msg.hwnd)) {
        // The handler works on a copy and zeroes it when it takes the key. Any key but Enter comes
        // back unchanged and goes on to the edit.
        WORD key = WORD(msg.wParam);
        ComboBox1KeyDown(ComboBox1, key, TShiftState());
        if (key != 0) return false;
        handled = true;
        return true;
    }
    // Beyond the search box, just messages for the browser's panel and the windows inside it
    // concern this view; the rest go on to the next one.
    if (!NewsBrowserPanel->HandleAllocated() || !Within(NewsBrowserPanel->GetHandle(), msg.hwnd)) return false;
    switch (msg.message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            // The press is swallowed, so the page never sees it, but the view still becomes active
            // and takes the focus.
            handled = true;
            ::SetFocus(msg.hwnd);
            Activate();
            HotKeysBlocked = 1;
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ::SetFocus(msg.hwnd);
            Activate();
            HotKeysBlocked = 1;
            // The view is made active first and the click then goes on to the page, so links still
            // work.
            return false;
        case WM_KEYDOWN:
            // Escape is caught here because the focus lies in the browser's own window, where the
            // view's key handlers do not see it. It posts the same message as Escape in the list;
            // other keys stay with the page.
            if (msg.wParam != VK_ESCAPE) return false;
            handled = true;
            if (HWND page = PageWindow()) PostMessageA(page, WM_CELL_TOGGLE_VIEW, 0, LPARAM(this));
            return true;
        default:
            return false;
    }
}
