// The page list built from the index and the page files on disk, and the page manager in both modes driven by
// clicks and keys.
#include <gtest/gtest.h>

#include <cstring>

#include "core/user_path.h"
#include "tests/shared/page_fixture.h"
#include "stub_views.h"
#include "views/page_list.h"
#include "views/page_manager.h"
#include "testing/harness.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

// Runs the page list and its manager dialog against a temporary file tree, so that loading,
// reordering and deleting act on real files. Each test writes page files first, then calls
// LoadPageList, which fills the globals PageList and PageCount, and after that opens the dialog,
// whose list box shows those names. The fixture points the global UserPath into the tree and puts
// it back at the end, because both it and the page count outlive a test. Page files are images of
// the fixture's own page, so that page has to exist before the first one is written.
class PageLists : public PageTest {
  protected:
    PageLists() : stubs({ViewKind::QuoteBoard}) {
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // Writing a placeholder brings the user folder into being, so a test can start with no
        // user pages and LoadPageList can still write its index there.
        tree.WriteFile("VexaUser/.keep", "");
        PageCount = 0;
        MakePage(600, 400);
        VIEW_ATTR_15 board;
        InitViewAttr(ViewKind::QuoteBoard, board);
        page->CreateView(Cell(0)->node, board, false, 1, false);
        Settle();
    }
    ~PageLists() override {
        delete dialog;
        // The path and the count are globals shared with the other tests of the program; without
        // this reset the next test would start with this one's folder and pages.
        strcpy(UserPath, savedUserPath);
        PageCount = 0;
    }
    // A valid page file of that name at a path below the runtime root.
    void PageFile(const std::string& relative, const char* name) {
        std::vector<uint8_t> image;
        // The image comes from the fixture's live page; only the name differs between the files a
        // test writes.
        ASSERT_TRUE(page->BuildPageImage(name, image));
        tree.WriteFile(relative, std::string(image.begin(), image.end()));
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < PageCount; ++i) names.push_back(PageList[i].name);
        return names;
    }
    std::vector<std::string> Items() {
        std::vector<std::string> items;
        for (int i = 0; i < dialog->ListBox1->Items->GetCount(); ++i)
            items.push_back(dialog->ListBox1->Items->Get(i).c_str());
        return items;
    }
    void OpenDialog(bool manage, const char* current = "") {
        dialog = new TPageMngr(&host);
        // Manage mode is set before the dialog is shown; without it the dialog stays in its
        // save-as form, which the last test uses.
        if (manage) dialog->SetManageMode(current);
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->GetHandle()); }));
    }
    void ClickItem(int i) {
        // Rows are taken as 14 pixels high and clicked at mid-height: item 2 is hit at y = 14 * 2
        // + 7 = 35. The list must not be scrolled for this to hold.
        Click(dialog->ListBox1->GetHandle(), 20, 14 * i + 7);
        ASSERT_TRUE(PumpUntil([&] { return dialog->ListBox1->ItemIndex == i; }));
    }
    void ClickButton(TControl* button) {
        // A TControl has no window handle of its own, hence the cast; a button that is not a
        // TWinControl would give a null pointer here. Draining afterwards lets the click handler
        // finish, message boxes included, before the test looks at the result.
        Click(dynamic_cast<TWinControl*>(button)->GetHandle(), 10, 10);
        Drain();
    }
    StubClasses stubs;
    char savedUserPath[260];
    TPageMngr* dialog = nullptr;
};

TEST_F(PageLists, SystemPagesFoundOnDiskAreListedInOrderAndIndexedOnce) {
    // Page 2 is written before page 0, so the expected order comes from the page number and not
    // from the order of creation.
    PageFile("vexa/cfg/vxpage2.ppg", "two");
    PageFile("vexa/cfg/vxpage0.ppg", "zero");
    LoadPageList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"zero", "two"}));
    std::string index = tree.ReadFile("VexaUser/vxpage.idx");
    // Four leading bytes and one 260-byte path for each of the two pages: 4 + 2 * 260 = 524.
    ASSERT_EQ(index.size(), 524u);
    EXPECT_STREQ(index.c_str() + 4, "..\\cfg\\vxpage0.ppg");
    // An index rewritten would lose the byte after its last whole path.
    tree.WriteFile("VexaUser/vxpage.idx", index + "!");
    LoadPageList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"zero", "two"}));
    EXPECT_EQ(tree.ReadFile("VexaUser/vxpage.idx"), index + "!");
}

// The start page the program ships is listed with the pages, once, so the user finds the first screen again.
TEST_F(PageLists, TheShippedStartPageIsListed) {
    PageFile("vexa/cfg/vavuri0.ppg", "起始页");
    PageFile("vexa/cfg/vxpage0.ppg", "zero");
    LoadPageList();
    // The start page comes ahead of the numbered system pages, although no index exists yet to say
    // so.
    EXPECT_EQ(Names(), (std::vector<std::string>{"起始页", "zero"}));
    LoadPageList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"起始页", "zero"})) << "from the index, once";
}

// Of the three index entries one is kept. other.ppg is a valid page but its name is not one of the
// page locations, and vxpage9.ppg does not exist. The system page is absent from the index, so it
// is found on disk and added after the indexed one.
TEST_F(PageLists, TheIndexOrderComesFirstAndOnlyPageLocationsAreFollowed) {
    PageFile("vexa/cfg/vxpage0.ppg", "system");
    PageFile("VexaUser/vxpage4.ppg", "mine");
    PageFile("VexaUser/other.ppg", "elsewhere");
    // The buffer is zero-filled, so each path copied into its 260-byte slot is terminated and
    // padded with zeros.
    std::string index(4 + 3 * 260, '\0');
    index[0] = 1;
    strcpy(index.data() + 4, "..\\..\\VexaUser\\other.ppg");
    strcpy(index.data() + 4 + 260, "..\\..\\VexaUser\\vxpage4.ppg");
    strcpy(index.data() + 4 + 520, "..\\..\\VexaUser\\vxpage9.ppg");
    tree.WriteFile("VexaUser/vxpage.idx", index);
    LoadPageList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"mine", "system"}));
}

// Both damaged files drop out of the list, but only one message appears, and only the copy in the
// user folder is renamed, to .old. The good page beside them still loads.
TEST_F(PageLists, ADamagedUserPageIsMovedAsideAndASharedOneLeftAlone) {
    tree.WriteFile("vexa/cfg/vxpage1.ppg", std::string(76, 'x'));
    tree.WriteFile("VexaUser/vxpage1.ppg", std::string(76, 'x'));
    PageFile("VexaUser/vxpage2.ppg", "good");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    LoadPageList();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(Names(), std::vector<std::string>{"good"});
    EXPECT_TRUE(tree.Exists("vexa/cfg/vxpage1.ppg"));
    EXPECT_FALSE(tree.Exists("VexaUser/vxpage1.ppg"));
    EXPECT_TRUE(tree.Exists("VexaUser/vxpage1.old"));
}

TEST_F(PageLists, TheManagerRefusesSystemAndCurrentPagesAndDeletesAnother) {
    PageFile("vexa/cfg/vxpage0.ppg", "system");
    PageFile("VexaUser/vxpage0.ppg", "shown");
    PageFile("VexaUser/vxpage1.ppg", "spare");
    LoadPageList();
    // The folder is spelled in capitals here, unlike in UserPath, so the current page is
    // recognised only if paths are compared without regard to case.
    OpenDialog(true, "..\\..\\VEXAUSER\\vxpage0.ppg");
    EXPECT_EQ(AnsiString(dialog->Button1->Caption), "删除");
    EXPECT_EQ(dialog->Button1->Left, 144);
    EXPECT_EQ(AnsiString(dialog->Button2->Caption), "关闭");
    EXPECT_FALSE(dialog->Edit1->Enabled);
    MessageBoxes boxes;
    // Answers are used in the order the boxes appear: OK for the two refusals, then Yes for the
    // deletion. The order must match the loop below, which goes through system, shown and spare.
    boxes.Answer(IDOK).Answer(IDOK).Answer(IDYES);
    for (int i : {0, 1, 2}) {
        ClickItem(i);
        ClickButton(dialog->Button1);
    }
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "不允许删除系统页面。  ");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "您不能删除当前正在使用的页面。  ");
    EXPECT_EQ(boxes.Asked()[2].textGbk, "确定删除页面 spare 吗？  ");
    EXPECT_EQ(boxes.Asked()[2].captionGbk, "确认");
    EXPECT_FALSE(tree.Exists("VexaUser/vxpage1.ppg"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"system", "shown"}));
    // The list box has to follow the global list after a deletion, since a row is used as an index
    // into it.
    EXPECT_EQ(Items(), Names());
    EXPECT_EQ(dialog->Modified, 1);
    EXPECT_TRUE(IsWindowVisible(dialog->GetHandle()));
}

TEST_F(PageLists, TheManagerMovesPagesButNotPastTheEnds) {
    for (int i = 0; i < 3; ++i) PageFile("VexaUser/vxpage" + std::to_string(i) + ".ppg", std::to_string(i).c_str());
    LoadPageList();
    OpenDialog(true);
    ClickItem(0);
    // XPButton1 moves the selected page up. On the first row it does nothing and leaves Modified
    // at 0, so a refused move does not count as a change.
    ClickButton(dialog->XPButton1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(dialog->Modified, 0);
    ClickButton(dialog->XPButton2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "0", "2"}));
    EXPECT_EQ(Items(), Names());
    // The selection travels with the moved page from row 0 to row 1, so a further click would move
    // the same page again.
    EXPECT_EQ(dialog->ListBox1->ItemIndex, 1);
    ClickItem(2);
    ClickButton(dialog->XPButton2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "0", "2"}));
    // Still 1 from the successful move; the refused one at the bottom neither sets nor clears it.
    EXPECT_EQ(dialog->Modified, 1);
}

TEST_F(PageLists, SaveAsRefusesAnEmptyNameAndAnExactDuplicateButNotOneDifferingInCase) {
    PageFile("VexaUser/vxpage0.ppg", "Trade");
    LoadPageList();
    OpenDialog(false);
    MessageBoxes boxes;
    boxes.Answer(IDOK).Answer(IDOK);
    // The edit box is still empty at this point, which brings the first message; choosing a row
    // then copies that page's name into it, which brings the second.
    ClickButton(dialog->Button1);
    ClickItem(0);
    EXPECT_EQ(AnsiString(dialog->Edit1->Text), "Trade");
    ClickButton(dialog->Button1);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "请指定页面文件的名称。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "未命名");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "同名页面已存在，请使用其它名称。  ");
    // A refusal leaves the modal result unset, so the dialog stays open for another name.
    EXPECT_EQ(dialog->ModalResult, mrNone);
    // The caret goes to the end first, so that Backspace removes the last letter: Trade becomes
    // Trad, then TradE.
    PressKey(dialog->Edit1->GetHandle(), VK_END);
    PressKey(dialog->Edit1->GetHandle(), VK_BACK, "\b");
    PressKey(dialog->Edit1->GetHandle(), 'E', "E");
    Drain();
    EXPECT_EQ(AnsiString(dialog->Edit1->Text), "TradE");
    ClickButton(dialog->Button1);
    EXPECT_EQ(dialog->ModalResult, mrOk);
    EXPECT_STREQ(dialog->Chosen.name, "TradE");
}

}  // namespace
