// Pages on a real display: a page of three views saved and opened again in a fresh page frame shows the same
// pixels, and the page manager in its save-as and manage modes driven by clicks and keys (saved as PNG files when
// VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <cstring>

#include "core/user_path.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/page_fixture.h"
#include "tests/views/stub_views.h"
#include "views/page_list.h"
#include "views/news_url_form.h"
#include "views/page_manager.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;

// Size of the host, the page and the screen shots alike, so a shot's pixel (x, y) is at index y *
// kWidth + x.
constexpr int kWidth = 640, kHeight = 420;

// A stub that shows what it holds: a fill by kind and its column count as text.
class PaintedView : public StubView {
  public:
    using StubView::StubView;
    // Reads attr at paint time, so a kind or column count lost in saving or loading changes the
    // pixels.
    void Paint() {
        HDC dc = GetCanvas()->GetHandle();
        RECT client;
        ::GetClientRect(GetHandle(), &client);
        const COLORREF fill = attr.kind == ViewKind::QuoteBoard ? RGB(0, 64, 0)
                              : attr.kind == ViewKind::KLine    ? RGB(64, 0, 0)
                                                                : RGB(0, 0, 96);
        // The brush is passed to FillRect and not selected into the device context, so it can be
        // deleted right after.
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 0));
        const std::string text = "columns " + std::to_string(attr.columnCount);
        TextOutA(dc, 10, 10, text.c_str(), static_cast<int>(text.size()));
    }
};

// A registered maker is a plain function that is not told the kind, so the kind is a template
// argument and each kind gets its own function.
template <ViewKind K>
TMultiViewChild* MakePainted(TMultiViewMain* page, uint8_t newsList, const VIEW_ATTR_15* a, MVCDATA_16* d,
                             EArray<VIEW_ATTR_15>* h, PageNode* n) {
    auto* view = new PaintedView(page, K, newsList, a, d, h, n);
    // The handler is kept in the view it points to, so the captured pointer stays good as long as
    // the handler can be called through it.
    view->OnPaint = [view](TObject*) { view->Paint(); };
    return view;
}

// Registers painted views for three kinds and points the user folder into the test's tree. All of
// this is global state, so the destructor has to undo it for the tests that follow.
class PageFilesOnScreen : public PageTest {
  protected:
    PageFilesOnScreen() {
        RegisterViewClass(ViewKind::QuoteBoard, MakePainted<ViewKind::QuoteBoard>);
        RegisterViewClass(ViewKind::KLine, MakePainted<ViewKind::KLine>);
        RegisterViewClass(ViewKind::Trend, MakePainted<ViewKind::Trend>);
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // Puts a file into the user folder so that the folder is there before a page is saved to
        // it.
        tree.WriteFile("VexaUser/.keep", "");
        PageCount = 0;
        host.SetBounds(100, 100, kWidth, kHeight);
    }
    ~PageFilesOnScreen() override {
        // A null maker takes the painted views out of the registry again.
        for (ViewKind k : {ViewKind::QuoteBoard, ViewKind::KLine, ViewKind::Trend}) RegisterViewClass(k, nullptr);
        strcpy(UserPath, savedUserPath);
        PageCount = 0;
    }
    char savedUserPath[260];
};

TEST_F(PageFilesOnScreen, APageOfThreeViewsOpensAgainAsItWasSaved) {
    MakePage(kWidth, kHeight);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::QuoteBoard, a);
    // Painted as "columns 7", which makes the count visible in the comparison of the two pictures.
    a.columnCount = 7;
    page->CreateView(Cell(0)->node, a, false, 1, false);
    InitViewAttr(ViewKind::KLine, a);
    page->SplitCell(Cell(0)->node, a, 0.4f, 2);
    InitViewAttr(ViewKind::Trend, a);
    // Splits the cell made by the split before, not the first one, so the saved page holds a
    // nested layout.
    page->SplitCell(Cell(1)->node, a, 0.5f, 1);
    page->LayoutAll();
    Settle();
    // The active cell has its own border colour, so a known cell is made active before the page is
    // saved and photographed.
    Cell(0)->Activate();
    ASSERT_TRUE(page->SavePageAsNamed("三个视图"));
    page->Invalidate();

    packgrab::ScreenShot before(host.GetHandle(), kWidth, kHeight);
    // Settled: the board's fill is up and the active frame drawn.
    ASSERT_TRUE(PumpUntil([&] {
        // The pixel at (100, 100) lies in the board's fill, clear of its text; index 50 * kWidth
        // is (0, 50), on the left border.
        return before.Grab() && before.shot[100 * kWidth + 100] == RGB(0, 64, 0) &&
               before.shot[50 * kWidth] == kActiveBorder;
    }));
    // The two pixels tested say nothing of the other views, so pending messages are worked off and
    // the reference picture is taken afresh.
    vxtest::Drain(host.GetHandle());
    ASSERT_TRUE(before.Grab());
    before.Save("page_three_saved");

    // Copied out because PagePath goes away with the page deleted on the next line.
    const std::string path = page->PagePath;
    delete page;
    page = new TMultiViewMain(&host, 0, path.c_str());
    Settle();
    ASSERT_EQ(page->CellCount(), 3);
    page->Invalidate();
    packgrab::ScreenShot after(host.GetHandle(), kWidth, kHeight);
    // Painting arrives through messages, so the whole picture is compared again and again until it
    // matches. EXPECT rather than ASSERT lets the picture be saved even when it does not.
    EXPECT_TRUE(PumpUntil([&] { return after.Grab() && after.shot == before.shot; }));
    after.Save("page_three_reopened");
}

class ManagerOnScreen : public PageFilesOnScreen {
  protected:
    // Writes one system page and two user pages, all with the same single view but different
    // names, then loads the list from those files. The tests below rely on "Trade" being the third
    // row.
    void Pages() {
        MakePage(kWidth, kHeight);
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        page->CreateView(Cell(0)->node, a, false, 1, false);
        Settle();
        for (auto [path, name] : std::vector<std::pair<std::string, const char*>>{{"vexa/cfg/vxpage0.ppg", "系统页面"},
                                                                                  {"VexaUser/vxpage0.ppg", "行情"},
                                                                                  {"VexaUser/vxpage1.ppg", "Trade"}}) {
            std::vector<uint8_t> image;
            ASSERT_TRUE(page->BuildPageImage(name, image));
            tree.WriteFile(path, std::string(image.begin(), image.end()));
        }
        LoadPageList();
        ASSERT_EQ(PageCount, 3);
    }
};

TEST_F(ManagerOnScreen, SaveAsModeNamesANewPageFromTheKeyboard) {
    Pages();
    TPageMngr dialog(&host);
    dialog.XPButton1->Visible = false;
    dialog.XPButton2->Visible = false;
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.GetHandle()); }));
    // Rows are 14 pixels high, so y = 14 * 2 + 7 = 35 is the middle of the third row, "Trade".
    Click(dialog.ListBox1->GetHandle(), 20, 14 * 2 + 7);
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(dialog.Edit1->Text) == "Trade"; }));
    // Moves the caret behind the name taken from the list, so that the typed letter is appended to
    // it.
    PressKey(dialog.Edit1->GetHandle(), VK_END);
    PressKey(dialog.Edit1->GetHandle(), 'X', "x");
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(dialog.Edit1->Text) == "Tradex"; }));
    packgrab::ScreenShot shot(dialog.GetHandle(), dialog.Width, dialog.Height);
    ASSERT_TRUE(PumpUntil([&] { return shot.ShowsWindow(dialog.Edit1->GetHandle()); }));
    shot.Save("page_manager_save_as");
    Click(dialog.Button1->GetHandle(), 10, 10);
    // The dialog is opened with Show, not as a modal one, so its outcome is read from ModalResult.
    EXPECT_TRUE(PumpUntil([&] { return dialog.ModalResult == mrOk; }));
    EXPECT_STREQ(dialog.Chosen.name, "Tradex");
}

// Manage mode is given the path of vxpage0 while the row deleted is vxpage1, so the two must not
// be confused.
TEST_F(ManagerOnScreen, ManageModeDeletesAPageAfterTheQuestion) {
    Pages();
    TPageMngr dialog(&host);
    dialog.SetManageMode("..\\..\\VexaUser\\vxpage0.ppg");
    // With 删除 moved to the bottom line, no control covers another.
    TControl* controls[] = {dialog.Label2,  dialog.Edit1,   dialog.Label1,    dialog.ListBox1,
                            dialog.Button1, dialog.Button2, dialog.XPButton1, dialog.XPButton2};
    // Compares each control with each other one. Edges that merely touch are no overlap: a control
    // ending at x = 50 and one starting there pass.
    for (TControl* a : controls)
        for (TControl* b : controls)
            if (a != b) {
                EXPECT_FALSE(a->Left < b->Left + b->Width && b->Left < a->Left + a->Width &&
                             a->Top < b->Top + b->Height && b->Top < a->Top + a->Height)
                    << AnsiString(a->Name).c_str() << " covers " << AnsiString(b->Name).c_str();
            }
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.GetHandle()); }));
    Click(dialog.ListBox1->GetHandle(), 20, 14 * 2 + 7);
    ASSERT_TRUE(PumpUntil([&] { return dialog.ListBox1->ItemIndex == 2; }));
    packgrab::ScreenShot shot(dialog.GetHandle(), dialog.Width, dialog.Height);
    ASSERT_TRUE(PumpUntil([&] { return shot.ShowsWindow(dialog.GetHandle()); }));
    shot.Save("page_manager_manage");
    // Has to be in place before the click, because the question comes up while the click is being
    // handled.
    MessageBoxes boxes;
    boxes.Answer(IDYES);
    Click(dialog.Button1->GetHandle(), 10, 10);
    // Waits for both the single question and the list going from 3 pages to 2, since the file and
    // the rows are checked next.
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1 && PageCount == 2; }));
    EXPECT_FALSE(tree.Exists("VexaUser/vxpage1.ppg"));
    EXPECT_EQ(dialog.ListBox1->Items->GetCount(), 2);
    // The dialog stays open after a deletion, and its second button then ends it with mrCancel.
    Click(dialog.Button2->GetHandle(), 10, 10);
    EXPECT_TRUE(PumpUntil([&] { return dialog.ModalResult == mrCancel; }));
}

TEST_F(PageFilesOnScreen, TheWebAddressDialogTakesTheTypedAddress) {
    TTSetNewsUrlForm dialog(&host);
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.GetHandle()); }));
    EXPECT_EQ(AnsiString(dialog.Caption), "设置新闻地址");
    Click(dialog.Edit1->GetHandle(), 5, 5);
    PressKey(dialog.Edit1->GetHandle(), VK_END);
    // Digits have the same codes as their virtual keys, but the character '.' has the code of
    // VK_DELETE, so the period needs its own key.
    for (char c : std::string("127.0.0.1"))
        PressKey(dialog.Edit1->GetHandle(), c == '.' ? VK_OEM_PERIOD : c, std::string(1, c));
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(dialog.Edit1->Text) == "http://127.0.0.1"; }));
    packgrab::ScreenShot shot(dialog.GetHandle(), dialog.Width, dialog.Height);
    ASSERT_TRUE(PumpUntil([&] { return shot.ShowsWindow(dialog.Edit1->GetHandle()); }));
    shot.Save("news_url_dialog");
    Click(dialog.Button1->GetHandle(), 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return dialog.ModalResult == mrOk; }));
    EXPECT_STREQ(dialog.Url, "http://127.0.0.1");
}

}  // namespace
