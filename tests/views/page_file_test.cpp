// Page files through a real page with stub views: the version-16 layout the writer produces, a page saved and
// opened again, the checks of the header and the body, kinds not built kept as they were, saving in place and
// save as with its numbering, the last-page file and the start page chosen at creation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/user_path.h"
#include "core/whole_file.h"
#include "tests/shared/page_fixture.h"
#include "stub_views.h"
#include "views/page_file.h"
#include "views/page_list.h"
#include "testing/harness.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

// Builds pages of stub cells, checks the bytes of their file images, and opens saved or damaged
// files through a new page object. A file is a 76-byte header, with the body's length at byte 72,
// and then the nodes in pre-order, each leaf followed by its records of 1716 and 5184 bytes. Child
// offsets count from the start of the body, so the tests read at 76 plus an offset. PageFiles sets
// up the user folder and the global page list; PageBody checks byte strings without any page.
std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Copied rather than read through a cast pointer, since the offset need not be aligned. The caller
// must know that four bytes lie there, which is why the tests assert a size or length first.
int32_t IntAt(const std::string& s, size_t at) {
    int32_t v;
    memcpy(&v, s.data() + at, 4);
    return v;
}

// Points the global UserPath at the tree's user folder and empties the global page list for each
// test, then undoes both. The stubs stand in for the views of all kinds, so page files can be
// tested without real ones.
class PageFiles : public PageTest {
  protected:
    PageFiles() : stubs(AllKinds()) {
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // Puts a file into the user folder so that the folder exists before a page is saved there.
        tree.WriteFile("VexaUser/.keep", "");
        PageCount = 0;
    }
    ~PageFiles() override {
        strcpy(UserPath, savedUserPath);
        PageCount = 0;
    }
    // A page of n stub cells side by side (kinds in order), made as the user splits cells.
    void MakeCells(std::vector<ViewKind> kinds) {
        MakePage(900, 500);
        VIEW_ATTR_15 a;
        InitViewAttr(kinds[0], a);
        // MakePage has already made one cell; its node gets a view of the first kind instead of a
        // further cell.
        page->CreateView(Cell(0)->node, a, false, 1, false);
        for (size_t i = 1; i < kinds.size(); ++i) {
            InitViewAttr(kinds[i], a);
            // Splits the cell made last, so the tree grows one level deeper each time: three cells
            // give two inner nodes and three leaves.
            page->SplitCell(page->Cells->GetAt(static_cast<int>(i) - 1)->node, a, 0.5f, 2);
        }
        page->LayoutAll();
        Settle();
    }
    std::string Image() {
        std::vector<uint8_t> image;
        EXPECT_TRUE(page->BuildPageImage("page", image));
        return Bytes(image);
    }
    // Deletes the page before opening the new one, so cell pointers taken earlier are no longer
    // valid. An empty path leaves the choice of the page to the program.
    void Reopen(const std::string& path) {
        delete page;
        page = new TMultiViewMain(&host, 0, path.c_str());
        Settle();
    }
    std::string UserFile(const std::string& name) { return "VexaUser/" + name; }
    StubClasses stubs;
    char savedUserPath[260];
};

TEST_F(PageFiles, OneBoardIsTheHeaderANodeAndItsTwoRecords) {
    MakeCells({ViewKind::QuoteBoard});
    const std::string file = Image();
    // 76 for the header, 20 for the one node and 1716 + 5184 for its records make 6996; the body
    // length at 72 is that without the header, 6920.
    ASSERT_EQ(file.size(), 6996u);
    EXPECT_EQ(file.substr(0, 8), "vxpage16");
    EXPECT_EQ(IntAt(file, 72), 6920);
    // The node's first four fields: no first child, no second child, a view, and the side.
    EXPECT_EQ((std::vector<int32_t>{IntAt(file, 76), IntAt(file, 80), IntAt(file, 84), IntAt(file, 88)}),
              (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(PageFiles, TwoCellsSideBySideArePreOrderRecordsWithTheirOffsets) {
    MakeCells({ViewKind::QuoteBoard, ViewKind::KLine});
    const std::string file = Image();
    // One inner node and two leaves: 20 + 2 * 6920 = 13860.
    ASSERT_EQ(IntAt(file, 72), 13860);
    float share;
    memcpy(&share, file.data() + 92, 4);
    // The first child follows the top node at 20, and the second follows the whole first leaf at
    // 20 + 6920 = 6940. The share, the fifth field, lies at 76 + 16 = 92.
    EXPECT_EQ((std::vector<int32_t>{IntAt(file, 76), IntAt(file, 80), IntAt(file, 84), IntAt(file, 88)}),
              (std::vector<int32_t>{20, 6940, 0, 1}));
    EXPECT_EQ(share, 1.0f);
    EXPECT_EQ(IntAt(file, 76 + 20 + 12), NodeSide::Left);
    EXPECT_EQ(IntAt(file, 76 + 6940 + 12), NodeSide::Right);
    uint16_t kind;
    // The kind is the first field of the attributes, which begin right after the leaf's own 20
    // bytes.
    memcpy(&kind, file.data() + 76 + 6940 + 20, 2);
    EXPECT_EQ(kind, 0x1002);
}

TEST_F(PageFiles, APageSavedAndOpenedAgainHasTheSameCellsAndAttributes) {
    MakeCells({ViewKind::QuoteBoard, ViewKind::Trend, ViewKind::F10Text});
    Cell(0)->attr.columnCount = 5;
    // The last of the five columns is changed, so the check after opening shows that the list came
    // through to its end.
    Cell(0)->attr.columnIds[4] = 33;
    Cell(1)->linked = 1;
    ASSERT_TRUE(page->SavePageAsNamed("三个"));
    // A copy, because Reopen deletes the page that owns the string.
    const std::string path = page->PagePath;
    EXPECT_EQ(path, "..\\..\\VexaUser\\vxpage0.ppg");
    Reopen(path);
    ASSERT_EQ(page->CellCount(), 3);
    EXPECT_EQ(page->PagePath, path);
    EXPECT_EQ(Cell(0)->Kind(), ViewKind::QuoteBoard);
    EXPECT_EQ(Cell(1)->Kind(), ViewKind::Trend);
    EXPECT_EQ(Cell(2)->Kind(), ViewKind::F10Text);
    EXPECT_EQ(Cell(0)->attr.columnIds[4], 33);
    EXPECT_EQ(Cell(1)->linked, 1);
    EXPECT_EQ(page->ActiveCell, Cell(0));
}

TEST_F(PageFiles, AStepListIsNeverWrittenToAFile) {
    MakeCells({ViewKind::Trend});
    Cell(0)->attr.SetStepList(77, 3);
    const std::string file = Image();
    VIEW_ATTR_15 stored;
    // With a single cell the top node is the leaf, so its attributes begin at 76 + 20.
    memcpy(&stored, file.data() + 76 + 20, sizeof stored);
    EXPECT_EQ(stored.StepListId(), 0u);
    EXPECT_EQ(stored.StepIndex(), 0);
}

TEST_F(PageFiles, ADamagedUserPageIsMovedAsideAndTheDefaultBoardOpens) {
    MakeCells({ViewKind::QuoteBoard});
    const std::string good = Image();
    std::string longer = good + "x";
    std::string six = good;
    six.replace(0, 8, "vxpage06");
    std::string loop = good;
    loop.replace(84, 4, std::string("\0\0\0\0", 4));  // the top node is no leaf and has no children
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // In turn: one byte too many, another version with the right size, a header whose body is
    // gone, a file of 8 bytes, and the unsound tree.
    for (const std::string& bad : {longer, six, good.substr(0, 76), std::string("vxpage16"), loop}) {
        tree.WriteFile(UserFile("vxpage5.ppg"), bad);
        // The same bytes also go into the shared folder. The user's file must be moved aside to
        // .old, while the shared one must stay where it is.
        tree.WriteFile("vexa/cfg/vxpage5.ppg", bad);
        Reopen(std::string(UserPath) + "vxpage5.ppg");
        EXPECT_EQ(page->PagePath, "Default") << bad.size();
        ASSERT_EQ(page->CellCount(), 1);
        EXPECT_EQ(Cell(0)->Kind(), ViewKind::QuoteBoard);
        EXPECT_FALSE(tree.Exists(UserFile("vxpage5.ppg")));
        // Compared on every turn, so a newer damaged file has to replace the .old left by the turn
        // before.
        EXPECT_EQ(tree.ReadFile(UserFile("vxpage5.old")), bad);
        Reopen("..\\cfg\\vxpage5.ppg");
        EXPECT_EQ(page->PagePath, "Default");
        EXPECT_EQ(tree.ReadFile("vexa/cfg/vxpage5.ppg"), bad);
    }
    // Ten damaged files were opened, two on each of five turns, and there was still only one box.
    EXPECT_EQ(boxes.Count(), 1u) << "the user is told once, not at every open";
}

// Calls the body check directly with bytes made by hand, which allows trees that no page would
// write. Most cases differ from a sound body in one point, so a refusal can be put down to it.
TEST(PageBody, EveryRecordMustLieInsideTheBodyAndTheTreeMustBeSound) {
    const size_t leaf = 20 + 1716 + 5184;
    // Fields in file order: the two child offsets, with 0 for none, the view flag, the side and
    // the share.
    auto node = [](int32_t first, int32_t second, int32_t view, int32_t side, float share) {
        PageNodeRecord r{first, second, view, side, share};
        std::string s(sizeof r, '\0');
        memcpy(s.data(), &r, sizeof r);
        return s;
    };
    const std::string leafBytes = node(0, 0, 1, 2, 0.5f) + std::string(leaf - 20, '\0');
    struct Case {
        const char* what;
        std::string body;
        int version;
        bool valid;
    };
    // Sizes sit on the limit. The body of two leaves has 13860 bytes; with the second child at
    // 6941 its leaf would end at 13861. The node at 20 in "cycle" names itself as its child. For
    // version 11, cell data of 4088 bytes passes and 4087 does not.
    const std::vector<Case> cases{
        {"two leaves", node(20, 20 + leaf, 0, 1, 1.0f) + leafBytes + leafBytes, 16, true},
        {"child outside", node(20, 20 + leaf + 1, 0, 1, 1.0f) + leafBytes + leafBytes, 16, false},
        {"cycle", node(20, 0, 0, 1, 1.0f) + node(20, 0, 0, 1, 1.0f), 16, false},
        {"back to the top", node(20, 0, 0, 1, 1.0f) + node(0, 0, 0, 1, 1.0f), 16, false},
        {"negative child", node(-20, 0, 0, 1, 1.0f) + leafBytes, 16, false},
        {"side 5", node(0, 0, 1, 5, 1.0f) + std::string(leaf - 20, '\0'), 16, false},
        {"side 0", node(0, 0, 1, 0, 1.0f) + std::string(leaf - 20, '\0'), 16, false},
        {"share NaN", node(0, 0, 1, 1, std::nanf("")) + std::string(leaf - 20, '\0'), 16, false},
        {"leaf short by one", node(0, 0, 1, 1, 1.0f) + std::string(leaf - 21, '\0'), 16, false},
        {"no view at all", node(0, 0, 0, 1, 1.0f), 16, false},
        {"version 11 short cell data", node(0, 0, 1, 1, 1.0f) + std::string(1396 + 4088, '\0'), 11, true},
        {"version 11 shorter still", node(0, 0, 1, 1, 1.0f) + std::string(1396 + 4087, '\0'), 11, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CheckPageBody(reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size(), c.version, &error),
                  c.valid)
            << c.what << ": " << error;
    }
    std::string deep;
    // Each inner node's child is the next record, 20 bytes on, with a sound leaf at the end.
    // Nothing lies outside the body and no node comes twice, yet 80 levels are refused.
    for (int i = 0; i < 80; ++i) deep += node(static_cast<int32_t>(20 * (i + 1)), 0, 0, 1, 1.0f);
    deep += leafBytes;
    EXPECT_FALSE(CheckPageBody(reinterpret_cast<const uint8_t*>(deep.data()), deep.size(), 16));
}

TEST_F(PageFiles, AKindNotBuiltStaysInItsCellAndIsWrittenBackUnchanged) {
    MakeCells({ViewKind::QuoteBoard, ViewKind::News});
    // Values set by hand in both the attributes and the cell data, so a cell written back with
    // defaults would differ from the saved file.
    Cell(1)->attr.columnCount = 9;
    Cell(1)->data->property = 0x1234;
    ASSERT_TRUE(page->SavePageAsNamed("news"));
    const std::string saved = tree.ReadFile(UserFile("vxpage0.ppg"));
    // With its class taken away, the kind can no longer be built when the page opens.
    RegisterViewClass(ViewKind::News, nullptr);
    Reopen(std::string(UserPath) + "vxpage0.ppg");
    ASSERT_EQ(page->CellCount(), 2);
    EXPECT_EQ(Cell(1)->Kind(), ViewKind::News);
    // The cell keeps the kind but is no stub view, so what it writes back comes from the records
    // it was loaded with.
    EXPECT_EQ(dynamic_cast<StubView*>(Cell(1)), nullptr);
    ASSERT_TRUE(page->SavePage(0));
    EXPECT_EQ(tree.ReadFile(UserFile("vxpage0.ppg")), saved);
}

TEST_F(PageFiles, SavingInPlaceLeavesExactlyTheNewPage) {
    MakeCells({ViewKind::QuoteBoard, ViewKind::KLine, ViewKind::Trend});
    ASSERT_TRUE(page->SavePageAsNamed("big"));
    const std::string path = page->PagePath;
    // Five nodes of 20 bytes, two inner and three leaves, and three times 1716 + 5184 = 6900.
    EXPECT_EQ(tree.ReadFile(UserFile("vxpage0.ppg")).size(), 76u + 20 + 2 * 20 + 2 * 20 + 3 * 6900);
    Reopen(path);
    PostMessageA(Page(), WM_CELL_CLOSE, 0, reinterpret_cast<LPARAM>(Cell(2)));
    Drain();
    ASSERT_EQ(page->CellCount(), 2);
    ASSERT_TRUE(page->SavePage(0));
    const std::string file = tree.ReadFile(UserFile("vxpage0.ppg"));
    // The page shrinks from 20876 to 13936 bytes. Bytes of the old page left at the end would
    // break the match with the length in the header, and such a file is refused when opened.
    EXPECT_EQ(file.size(), 76u + 13860);
    EXPECT_STREQ(file.c_str() + 8, "big");
    EXPECT_EQ(file.size(), 76u + static_cast<uint32_t>(IntAt(file, 72)));
}

TEST_F(PageFiles, SharedAndDefaultPagesAreNeverSavedInPlace) {
    MakeCells({ViewKind::QuoteBoard});
    // The folder is recognised in capitals too, and both values passed to SavePage are refused.
    for (const char* path : {"Default", "..\\cfg\\Default.ppg", "..\\CFG\\vxpage3.ppg"}) {
        page->PagePath = path;
        EXPECT_FALSE(page->SavePage(0)) << path;
        EXPECT_FALSE(page->SavePage(2)) << path;
    }
    EXPECT_FALSE(tree.Exists("vexa/cfg/vxpage3.ppg"));
    page->PagePath.clear();
    EXPECT_FALSE(page->SavePage(2));
}

TEST_F(PageFiles, SaveAsTakesTheFirstFreeNumberAndRefusesWhenAllSixtyFourAreTaken) {
    MakeCells({ViewKind::QuoteBoard});
    // The number counts as taken although the file holds no page, so the new page gets 1, not 0.
    tree.WriteFile(UserFile("vxpage0.ppg"), "not a page");
    {
        MessageBoxes damaged;  // the damaged page met on the way is set aside and reported
        damaged.Answer(IDOK);
        ASSERT_TRUE(page->SavePageAsNamed("second"));
        EXPECT_EQ(damaged.Count(), 1u);
    }
    EXPECT_EQ(page->PagePath, "..\\..\\VexaUser\\vxpage1.ppg");
    const std::string last = tree.ReadFile(UserFile("LP3.DAT"));
    // The last-page file has a fixed size of 260 bytes; the path ends at its first zero byte.
    ASSERT_EQ(last.size(), 260u);
    EXPECT_STREQ(last.c_str(), "..\\..\\VexaUser\\vxpage1.ppg");
    // Only the page just saved is listed, not the damaged one.
    ASSERT_EQ(PageCount, 1);
    EXPECT_STREQ(PageList[0].name, "second");

    // Number 1 is left out because it holds the page saved above; with the others all 64 numbers,
    // 0 to 63, are taken.
    for (int i = 0; i < 64; ++i)
        if (i != 1) tree.WriteFile(UserFile("vxpage" + std::to_string(i) + ".ppg"), "x");
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_FALSE(page->SavePageAsNamed("third"));
    // The one box is the limit message, so none of the filler files is reported as damaged here.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "页面文件的数目已经达到上限，无法创建新页面。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
}

TEST_F(PageFiles, ThePageFrameOpensTheLastPageOrElseTheDefaultPage) {
    MakeCells({ViewKind::QuoteBoard, ViewKind::KLine});
    ASSERT_TRUE(page->SavePageAsNamed("last"));
    // SavePageAsNamed has recorded its path as the last page, and the empty path makes the new
    // page open that one.
    Reopen("");
    EXPECT_EQ(page->CellCount(), 2);
    EXPECT_EQ(page->PagePath, "..\\..\\VexaUser\\vxpage0.ppg");
    ASSERT_TRUE(WriteLastPageFile("Default"));
    Reopen("");
    EXPECT_EQ(page->CellCount(), 1);
    EXPECT_EQ(page->PagePath, "Default");
}

}  // namespace

namespace {

using namespace vxtest;

TEST_F(PageFiles, TheShippedStartPageIsTheWritersOneBoardPage) {
    std::string shipped;
    ASSERT_TRUE(ReadFileWhole(ProjectRoot() + "/dist/cfg/vavuri0.ppg", shipped));
    VIEW_ATTR_FILE_VERSION_15 record;
    ASSERT_EQ(shipped.size(), 6996u);
    // The attributes follow the header and the single node at 76 + 20 = 96. Their contract text is
    // handed to the writer, so that the whole files can be compared byte for byte.
    memcpy(&record, shipped.data() + 96, sizeof record);
    EXPECT_STREQ(record.blockNames[3], "中国金融期交所");
    // The page writer at build time, given the contract the quote simulator lists first.
    const std::vector<uint8_t> written = StartPageImage(record.contractText);
    EXPECT_EQ(shipped, std::string(written.begin(), written.end()));
    tree.WriteFile("vexa/cfg/vavuri0.ppg", shipped);
    Reopen("..\\cfg\\vavuri0.ppg");
    EXPECT_EQ(page->PagePath, "..\\cfg\\vavuri0.ppg");
    ASSERT_EQ(page->CellCount(), 1);
    EXPECT_EQ(Cell(0)->Kind(), ViewKind::QuoteBoard);
}

// A board page naming a futures month past its last trading day, which the markets no longer list: the board keeps
// no contract, so it opens on its own first block, not on the first contract of the first market, whose block it
// would bring in as a tab.
TEST_F(PageFiles, ABoardWhoseContractIsNoLongerListedKeepsNone) {
    const std::vector<uint8_t> image = StartPageImage("SHFE cu0001");
    tree.WriteFile("vexa/cfg/vavuri0.ppg", std::string(image.begin(), image.end()));
    Reopen("..\\cfg\\vavuri0.ppg");
    ASSERT_EQ(page->CellCount(), 1);
    // An empty reference made the same way as the board's own, so both sides are compared through
    // Get.
    ContractRef none;
    none.SetNone();
    EXPECT_EQ(Cell(0)->attr.contract.Get(), none.Get());
}

}  // namespace
