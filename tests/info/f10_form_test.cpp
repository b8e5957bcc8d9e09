// The F10 view in a page cell: its header at two widths, titles picked by click, stepping through a contract list
// or the market, the text box's indent, zoom and periodic scrolling, saving, printing and links.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <filesystem>

#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/f10_form.h"
#include "info/f10_option.h"
#include "info/text_export.h"
#include "marketdata/info_client.h"
#include "tests/shared/web_fixture.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_color_scheme.h"
#include "tests/shared/table_fixture.h"
#include "vcl/menus.h"
#include "vcl/richedit.h"
#include "views/contract_step_list.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/richedit.h"

namespace {

using namespace webtest;

constexpr COLORREF kFrame = RGB(200, 30, 30);
constexpr COLORREF kSelected = RGB(230, 230, 0);
constexpr COLORREF kLine = RGB(30, 200, 30);
constexpr COLORREF kBack = RGB(0, 0, 40);

// Page bodies go out in UTF-8, whatever the literals' run-time charset is.
std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

std::vector<UINT>& PageMessages() {
    static std::vector<UINT> messages;
    return messages;
}
WNDPROC PageProc = nullptr;
// The cell messages a view posts to its page are recorded and kept from the page.
LRESULT CALLBACK RecordCellMessages(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CELL_TOGGLE_VIEW) {
        PageMessages().push_back(msg);
        return 0;
    }
    return CallWindowProcA(PageProc, hwnd, msg, w, l);
}

class F10View : public testing::Test {
  protected:
    static void SetUpTestSuite() { WebServer::Start(); }
    static void TearDownTestSuite() { WebServer::Stop(); }
    void SetUp() override {
        if (!WebServer::Running()) GTEST_SKIP() << WebServer::Why();
        StartWinsock();
        vxtest::MarketSetup futures;
        futures.id = 1000;
        futures.kind = 1;
        futures.folder = "shfe";
        vxtest::MarketSetup stocks;
        stocks.id = 1001;
        stocks.kind = 0;
        stocks.folder = "sh";
        tree_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{futures, stocks});
        tree_->NameTable("shfe", {{"cu2405", "沪铜2405"},
                                  {"cu2406", "沪铜2406"},
                                  {"cu2407", "沪铜2407"},
                                  {"cu2408", "沪铜2408"},
                                  {"cu2409", "沪铜2409"}});
        tree_->NameTable("sh", {{"600000", "浦发银行"}});
        user_ = std::make_unique<nettest::ScopedUserPath>(tree_->Tree().User());
        tree_->Tree().WriteFile(
            "vexa/cfg/F10Info.ini",
            "[MktMap]\r\n1000=12\r\n[Server]\r\nAddress0=127.0.0.1\r\nUser=vxa\r\nLicense=10001\r\n");
        ASSERT_TRUE(tree_->Init());
        TheF10Option().Clear();
        LoadF10Config(1);
        SetInfoClient(&client_);
        SetHttpServerPortForTests(WebServer::Port());
        // The pages are named by the whole code; the cache folder is cu24 for all five.
        WebServer::Page("f10/idx-12-cu2405-.xml",
                        U8(u8"<?xml version=\"1.0\" encoding=\"utf-8\"?><Indexes>"
                           u8"<Index ID=\"7\"><Title>公司概况</Title></Index>"
                           u8"<Index ID=\"8\"><Title>产品</Title></Index>"
                           u8"<Index ID=\"9\"><Title>交易规则细则说明</Title></Index></Indexes>"));
        WebServer::Page("f10/txt-12-cu2405-7.xml",
                        U8(u8"<News><Content>概况第一行\nhttp://127.0.0.1/about 详见</Content></News>"));
        WebServer::Page("f10/txt-12-cu2405-8.xml", U8(u8"<News><Content>{\\rtf1 产品}</Content></News>"));
        std::string many;
        for (int i = 0; i < 300; ++i) many += U8(u8"规则第") + std::to_string(i) + U8(u8"行\n");
        WebServer::Page("f10/txt-12-cu2405-9.xml", "<News><Content>" + many + "</Content></News>");
        ColorScheme.colors[58] = int32_t(kFrame);
        ColorScheme.colors[59] = int32_t(kSelected);
        ColorScheme.colors[45] = int32_t(kLine);
        ColorScheme.colors[26] = int32_t(kBack);
        ColorScheme.fonts[kFontTextView] = FontSetting{0, "宋体", 16};
        host_.SetBorderStyle(bsNone);
        host_.SetBounds(0, 0, 1300, 600);
        host_.Show();
        page_ = new TMultiViewMain(&host_, 1, nullptr);
        PageProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(page_->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordCellMessages)));
        PageMessages().clear();
        RegisterF10View();
    }
    void TearDown() override {
        delete view_;
        view_ = nullptr;
        delete page_;
        page_ = nullptr;
        RegisterViewClass(ViewKind::F10Text, nullptr);
        SetInfoClient(nullptr);
        SetHttpServerPortForTests(0);
        TheF10Option().Clear();
        user_.reset();
        tree_.reset();
    }
    static STKPTR Cu(int index) { return STKPTR(0, 0, uint16_t(index)); }
    // The view made through the factory's class, as the page makes it, and first shown.
    TTextForm* Make(const STKPTR& contract, int width, int height = 400, uint32_t list = 0, int32_t index = 0) {
        VIEW_ATTR_15 attrs;
        InitViewAttr(ViewKind::F10Text, attrs);
        attrs.contract.Set(contract);
        attrs.SetStepList(list, index);
        if (list) AddStepListRef(list);
        ViewConstructor make = ViewClassOf(ViewKind::F10Text);
        EXPECT_NE(make, nullptr);
        view_ = static_cast<TTextForm*>(make(page_, 0, &attrs, &cell_, &history_, nullptr));
        view_->SetBounds(0, 0, width, height);
        view_->Show();
        SendMessageA(view_->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        return view_;
    }
    std::string Code() const {
        const NAMEITEM* item = GetNameItem(view_->attr.contract.Get());
        return item ? item->code : "";
    }
    std::string Text() const { return view_->RichEdit1->GetText().c_str(); }
    void Key(WORD key) {
        SetFocus(view_->GetHandle());
        vxtest::PressKey(view_->GetHandle(), key);
        vxtest::Drain(view_->GetHandle());
    }

    // A fixed day: the pages fetched carry this clock's time and stay the day's, whenever the test runs.
    vxtest::TestClock clock_{2026, 12, 18, 12, 0};
    vxtest::ScriptedClient::Log log_;
    vxtest::ScriptedClient client_{&log_};
    std::unique_ptr<vxtest::MarketTree> tree_;
    std::unique_ptr<nettest::ScopedUserPath> user_;
    vxtest::ScopedColorScheme savedScheme_;
    TForm host_{nullptr};
    TMultiViewMain* page_ = nullptr;
    TTextForm* view_ = nullptr;
    MVCDATA_16 cell_{};
    EArray<VIEW_ATTR_15> history_{20};
};

TEST(F10Header, ColumnsIndentAndSaveNames) {
    struct Columns {
        int width, columns;
    };
    for (Columns c : std::vector<Columns>{{900, 8}, {1500, 8}, {809, 7}, {600, 5}, {285, 1}, {284, 0}, {100, 0}})
        EXPECT_EQ(F10TitleColumns(c.width), c.columns) << c.width;
    struct Indent {
        int box, indent;
    };
    for (Indent c : std::vector<Indent>{{1122, 250}, {782, 0}, {781, 0}, {800, 13}})
        EXPECT_EQ(F10RightIndent(c.box), c.indent) << c.box;
    struct Name {
        const char* chosen;
        const char* saved;
    };
    for (Name c : std::vector<Name>{{"/tmp/notes", "/tmp/notes.txt"},
                                    {"/tmp/notes.csv", "/tmp/notes.csv"},
                                    {"/tmp/v1.2/notes", "/tmp/v1.2/notes.txt"},
                                    {"C:\\a.b\\notes", "C:\\a.b\\notes.txt"}})
        EXPECT_EQ(TextSaveName(c.chosen), c.saved) << c.chosen;
}

TEST_F(F10View, WideAndNarrowHeadersAsTheUserSeesThem) {
    struct Case {
        int width;
        int lineY, otherY;
        int lastTabLeft;  // x of the last title column's left frame
        bool hint;
    };
    for (Case c : std::vector<Case>{{900, 56, 80, 95 + 75 * 7, false}, {600, 80, 56, 95 + 75 * 4, true}}) {
        SCOPED_TRACE(c.width);
        Make(Cu(0), c.width);
        ASSERT_STREQ(view_->titles.entries[0].text, "公司概况");
        const vxtest::WindowImage image = vxtest::GrabWindow(view_->GetHandle());
        ASSERT_TRUE(image.Valid());
        EXPECT_EQ(image.At(5, c.lineY), kLine);
        EXPECT_NE(image.At(5, c.otherY), kLine);
        // Both rows of the last column framed, and nothing right of it before the contract boxes.
        EXPECT_EQ(image.At(c.lastTabLeft, 10), kFrame);
        EXPECT_EQ(image.At(c.lastTabLeft, 40), kFrame);
        EXPECT_EQ(image.At(c.lastTabLeft + 78, 10), kBack);
        EXPECT_EQ(image.At(105 + 75 * F10TitleColumns(c.width), 10), kFrame);
        // The text box starts below the header, 24 pixels lower when narrow.
        EXPECT_EQ(view_->RichEdit1->GetTop(), c.hint ? 88 : 64);
        // The hint's glyphs appear in the hint line only when narrow.
        bool hintDrawn = false;
        for (int x = 10; x < 200 && !hintDrawn; ++x)
            for (int y = 52; y < 72; ++y) hintDrawn |= image.At(x, y) == kFrame;
        EXPECT_EQ(hintDrawn, c.hint);
        // The selected title (0) is drawn in its own colour, the others not.
        bool selected = false;
        for (int x = 96; x < 169; ++x)
            for (int y = 3; y < 25; ++y) selected |= image.At(x, y) == kSelected;
        EXPECT_TRUE(selected);
        delete view_;
        view_ = nullptr;
    }
}

TEST_F(F10View, ATabClickShowsItsTextAndTheSelectedOrEmptyTabDoesNothing) {
    Make(Cu(0), 900);
    EXPECT_EQ(Text(), "概况第一行\nhttp://127.0.0.1/about 详见");
    // Title 2 is longer than 8 bytes; its tab shows 4 characters, its text is whole.
    vxtest::Click(view_->GetHandle(), 95 + 75 * 2 + 30, 14);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return view_->titles.selected == 2; }));
    EXPECT_EQ(Text().substr(0, 10), "规则第0行\n");
    // A text that looks like a formatted document is shown as it came.
    vxtest::Click(view_->GetHandle(), 95 + 75 + 30, 14);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return view_->titles.selected == 1; }));
    EXPECT_EQ(Text(), "{\\rtf1 产品}");
    struct Case {
        int x, y;
    };
    // The selected tab, an empty tab of row 0, and one of row 1 (titles 8 on): nothing changes.
    for (Case c : std::vector<Case>{{95 + 75 + 30, 14}, {95 + 75 * 5 + 30, 14}, {95 + 30, 38}}) {
        vxtest::Click(view_->GetHandle(), c.x, c.y);
        vxtest::Drain(view_->GetHandle());
        EXPECT_EQ(view_->titles.selected, 1) << c.x << "," << c.y;
        EXPECT_EQ(Text(), "{\\rtf1 产品}");
    }
}

TEST_F(F10View, PagingFollowsTheListElseTheMarket) {
    const STKPTR list[] = {Cu(4), Cu(2), Cu(0), Cu(1), Cu(3)};
    const uint32_t id = NewContractStepList(list, 5);
    ASSERT_NE(id, 0u);
    Make(Cu(3), 900, 400, id, 4);
    struct Step {
        WORD key;
        const char* code;
        int index;
    };
    for (Step s : std::vector<Step>{{VK_NEXT, "cu2409", 0}, {VK_PRIOR, "cu2408", 4}, {VK_PRIOR, "cu2406", 3}}) {
        Key(s.key);
        EXPECT_EQ(Code(), s.code);
        EXPECT_EQ(view_->attr.StepIndex(), s.index);
    }
    // The boxes name the neighbours and a click on the lower one steps forward.
    EXPECT_EQ(view_->NextContract().index, 3);
    EXPECT_EQ(view_->PreviousContract().index, 0);
    vxtest::Click(view_->GetHandle(), 105 + 75 * 8 + 40, 38);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Code() == "cu2408"; }));
    // The server has no pages for it: no tabs, and the text says so.
    EXPECT_STREQ(view_->titles.entries[0].text, "");
    EXPECT_EQ(Text(), "无法获取F10资料。");
    delete view_;
    view_ = nullptr;
    EXPECT_EQ(FindContractStepList(id), nullptr) << "the view's reference went with it";

    // Without a list and without a block: the market's instruments, wrapping round.
    Make(Cu(4), 900);
    Key(VK_NEXT);
    EXPECT_EQ(Code(), "cu2405");
    Key(VK_PRIOR);
    Key(VK_PRIOR);
    EXPECT_EQ(Code(), "cu2408");
}

TEST_F(F10View, AFailedFetchAndAContractWithoutPagesEachSaySoInPlaceOfTitlesAndText) {
    // No server answers: no tabs, and the text says the pages could not be had.
    SetHttpServerPortForTests(peers::UnusedPort());
    Make(Cu(0), 900);
    EXPECT_STREQ(view_->titles.entries[0].text, "");
    EXPECT_EQ(Text(), "无法获取F10资料。");
    SetHttpServerPortForTests(WebServer::Port());
    view_->ViewCommand(ViewCommand::ShowContract, Cu(0), -1, 0);
    EXPECT_STREQ(view_->titles.entries[0].text, "公司概况");
    ASSERT_NE(Text().find("概况第一行"), std::string::npos);
    // A title whose text the server does not have (the suite's pages are laid again for the next test).
    std::filesystem::remove(WebServer::Root() + "/f10/txt-12-cu2405-8.xml");
    vxtest::Click(view_->GetHandle(), 95 + 75 + 30, 14);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return view_->titles.selected == 1; }));
    EXPECT_EQ(Text(), "无法获取F10资料。");
    view_->ViewCommand(ViewCommand::ShowContract, STKPTR(1, 0, 0), -1, 0);
    EXPECT_STREQ(view_->titles.entries[0].text, "");
    EXPECT_EQ(Text(), "本品种没有F10资料。");
}

TEST_F(F10View, TheIndentFollowsTheWidthInStepsOfFivePixels) {
    Make(Cu(0), 1134);
    auto indent = [&] {
        PARAFORMAT pf{};
        pf.cbSize = sizeof pf;
        SendMessageA(view_->RichEdit1->GetHandle(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
        return pf.dxRightIndent / 15;
    };
    EXPECT_EQ(view_->RichEdit1->GetWidth(), 1122);
    EXPECT_EQ(indent(), 250);
    const std::string text = Text();
    // 4 pixels of indent more: kept; 5: applied, the text kept whole.
    view_->SetBounds(0, 0, 1134 + 6, 400);
    EXPECT_EQ(view_->rightIndent, 250);
    view_->SetBounds(0, 0, 1134 + 7, 400);
    EXPECT_EQ(view_->rightIndent, 255);
    EXPECT_EQ(indent(), 255);
    EXPECT_EQ(Text(), text);
    view_->SetBounds(0, 0, 700, 400);
    EXPECT_EQ(indent(), 0);
}

TEST_F(F10View, EscBackZoomAndPeriodicScroll) {
    Make(Cu(0), 900, 300);
    // The first click makes the cell the active one, the second leaves the focus in the text.
    vxtest::Click(view_->RichEdit1->GetHandle(), 30, 5);
    vxtest::Drain(view_->RichEdit1->GetHandle());
    vxtest::Click(view_->RichEdit1->GetHandle(), 30, 5);
    vxtest::Drain(view_->RichEdit1->GetHandle());
    vxtest::PressKey(view_->RichEdit1->GetHandle(), VK_ESCAPE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return PageMessages().size() == 1; }));
    view_->B1->Click();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return PageMessages().size() == 2; }));

    // The periodic command scrolls a page of a long text.
    vxtest::Click(view_->GetHandle(), 95 + 75 * 2 + 30, 14);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return view_->titles.selected == 2; }));
    HWND edit = view_->RichEdit1->GetHandle();
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    view_->ViewCommand(ViewCommand::Periodic, STKPTR(), 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0) > 0; }));

    const int size = view_->RichEdit1->GetFont()->GetSize();
    for (int i = 0; i < 12; ++i) view_->ViewCommand(ViewCommand::ZoomStep, STKPTR(), 1, 0);
    EXPECT_EQ(view_->textZoom, 10);
    EXPECT_EQ(view_->RichEdit1->GetFont()->GetSize(), size + 9);
    for (int i = 0; i < 12; ++i) view_->ViewCommand(ViewCommand::ZoomStep, STKPTR(), -1, 0);
    EXPECT_EQ(view_->textZoom, 0);
    EXPECT_EQ(view_->RichEdit1->GetFont()->GetSize(), size - 1);
}

TEST_F(F10View, SavesAsTextAndPrintsToPdf) {
    Make(Cu(0), 900);
    const std::string folder = tree_->Tree().Root() + "/out.d";
    std::filesystem::create_directories(folder);
    {
        vxtest::CommonDialogs dialogs;
        dialogs.Choose(folder + "/f10");
        view_->N2->Click();
    }
    EXPECT_EQ(ReadNative(folder + "/f10.txt"), "概况第一行\r\nhttp://127.0.0.1/about 详见\r\n");

    ModalDialogActive = 0;
    {
        vxtest::CommonDialogs dialogs;
        dialogs.Choose(folder + "/f10.pdf");
        view_->N5->Click();
    }
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_EQ(ReadNative(folder + "/f10.pdf").substr(0, 4), "%PDF");
}

TEST_F(F10View, ALinkInTheTextOpensInTheBrowser) {
    RecordingOpener opener(tree_->Tree().Root() + "/bin");
    Make(Cu(0), 900);
    HWND edit = view_->RichEdit1->GetHandle();
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    // The link opens the second line.
    const int y = 1 + metrics.tmHeight + metrics.tmHeight / 2;
    vxtest::MouseMove(edit, 8, y);
    vxtest::Click(edit, 8, y);
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(opener.LastTarget(), "http://127.0.0.1/about");
}

}  // namespace
