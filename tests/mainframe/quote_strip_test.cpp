// The quote strip: the spacing and the price split as tables, its fitting into width and height, the search for a
// contract's card, and the cards and hints painted into memory over a loaded market.
#include "mainframe/quote_strip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/block_picker.h"
#include "controls/xp_list_box.h"
#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/frame_subscription.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/main_frame_handle.h"
#include "net/real_clnt.h"
#include "net/real_records.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/memory_surface.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "win32/vxgui.h"
#include "win32/wingdi.h"

namespace {

using Surface = vxtest::MemorySurface;
// The colour of a pixel nothing has painted yet. Tests compare against it to show that drawing
// stayed inside its bounds or did not happen.
constexpr COLORREF kPaper = Surface::kPaper;

// Every colour slot its own colour; the strip's fonts in 宋体.
void DistinctScheme() {
    // One step of 0x010203 per slot keeps the colours apart, so a pixel's colour tells which slot
    // painted it. Slot 55 becomes 56 * 0x010203 + 0x40 = 0x3870E8.
    for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = int32_t(0x010203 * (i + 1) + 0x40);
    for (int i = 0; i < kFontSlots; ++i) {
        // Clears the whole setting first, so nothing is left over from an earlier test in the
        // fields not set below.
        ColorScheme.fonts[i] = FontSetting{};
        strcpy(ColorScheme.fonts[i].face, "宋体");
        ColorScheme.fonts[i].height = 12;
    }
}

// Reads the scheme as it is at the moment of the call, so DistinctScheme must have run before the
// result can identify a slot.
COLORREF Slot(int index) {
    return COLORREF(ColorScheme.colors[index]);
}

// A block record over its own member array.
struct StripBlockFixture {
    // Takes (market, index) pairs in card order. Indexes are narrowed to 16 bits, and a negative
    // market such as -1 is kept as it is, which the out-of-range test relies on.
    explicit StripBlockFixture(std::vector<std::pair<int, int>> members) {
        memset(&block, 0, sizeof block);
        strcpy(block.name, "strip");
        block.blockId = 7;
        // The array gets its final size before its address is taken below; growing it afterwards
        // could move the entries and leave the block pointing at freed memory.
        entries.resize(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            memset(&entries[i], 0, sizeof entries[i]);
            entries[i].market = int16_t(members[i].first);
            entries[i].index = int16_t(members[i].second);
        }
        // The block only borrows the entries. The fixture must therefore outlive every use of the
        // block, and a frame that was given its address has to drop it before the fixture goes out
        // of scope.
        block.members = entries.data();
        block.memberCount = uint16_t(members.size());
    }
    BlockRecord block;
    std::vector<BLKSTKPTR> entries;
};

}  // namespace

TEST(StripSpacing, TextHeightTimesOnePointFourRounded) {
    for (auto [h, s] : std::vector<std::pair<int, int>>{{0, 0}, {5, 7}, {10, 14}, {12, 17}, {13, 18}, {16, 22}})
        EXPECT_EQ(StripSpaced(h), s) << h;
}

// The stored price is a whole number and the divisor its scale: 3125250 over 1000 with 2 decimals
// reads "3125.25".
TEST(StripPrice, TextAndSplitIntoHeadAndTail) {
    struct Case {
        int32_t price;
        uint32_t divisor;
        int decimals;
        const char *text, *head, *tail;
    };
    // The tail is the last two digits. With one decimal the point lies between them, so the tail
    // is three characters long: "12345.5" splits into "1234" and "5.5". A text no longer than its
    // tail leaves the head empty. The invalid value reads as zero, and a divisor of 0 acts like
    // 1000, turning 2500 into "2.5".
    for (const Case& c : std::vector<Case>{{123455, 10, 1, "12345.5", "1234", "5.5"},
                                           {3125250, 1000, 2, "3125.25", "3125.", "25"},
                                           {4250, 1000, 3, "4.250", "4.2", "50"},
                                           {123000, 1000, 0, "123", "1", "23"},
                                           {42000, 1000, 0, "42", "", "42"},
                                           {7000, 1000, 0, "7", "", "7"},
                                           {55, 10, 1, "5.5", "", "5.5"},
                                           {InvalidQuoteValue, 1000, 2, "0.00", "0.", "00"},
                                           {2500, 0, 1, "2.5", "", "2.5"}}) {
        // The text just formatted is what gets split, so a wrong format shows up in the head and
        // tail checks as well.
        const std::string text = StripPriceText(c.price, c.divisor, c.decimals);
        EXPECT_EQ(text, c.text) << c.price;
        std::string head, tail;
        SplitStripPrice(text, c.decimals, head, tail);
        EXPECT_EQ(head, c.head) << text;
        EXPECT_EQ(tail, c.tail) << text;
    }
}

TEST(StripFit, ColumnsWidthAndRows) {
    // Row height comes first and column width second: a card here is 100 high and 120 wide.
    const StripMetrics card{100, 120};
    struct Case {
        int width, height, cols, members;
        bool keep;
        StripLayout expected;
    };
    // With keep set, the column count stands and the width becomes cols * 120. Otherwise the
    // columns come from the width: 400 / 120 gives 3, and ten members in 3 columns need 4 rows.
    // The rows are the smaller of those needed and those that fit the height, never under 1: 250 /
    // 100 allows 2 although ten members in 2 columns need 5.
    for (const Case& c :
         std::vector<Case>{{999, 500, 2, 10, true, {240, 2, 5}},   // the width follows the columns
                           {400, 500, 1, 10, false, {400, 3, 4}},  // the width decides, at most 3
                           {300, 500, 1, 10, false, {300, 2, 5}},
                           {50, 500, 3, 10, false, {120, 1, 5}},     // below one card: one column of one card
                           {240, 250, 2, 10, true, {240, 2, 2}},     // the height limits the rows
                           {240, 50, 2, 10, true, {240, 2, 1}},      // at least one row
                           {240, 500, 2, 0, true, {240, 2, 1}},      // an empty block
                           {240, 500, 2, -1, true, {240, 2, 1}}}) {  // no block
        const StripLayout l = FitQuoteStrip(c.width, c.height, c.cols, card, c.members, c.keep);
        EXPECT_EQ(l.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(l.colCount, c.expected.colCount) << c.width << "x" << c.height;
        EXPECT_EQ(l.rowCount, c.expected.rowCount) << c.width << "x" << c.height;
    }
    // A card of no height divides by nothing.
    EXPECT_EQ(FitQuoteStrip(240, 500, 2, StripMetrics{0, 120}, 10, true).rowCount, 1);
}

TEST(StripMeasure, CardNeverNarrowerThanTall) {
    DistinctScheme();
    // Slot 14 stays at 4 while the other four slots grow, so large and small fonts meet in one
    // card. The width must reach the row height in both rounds.
    for (int height : {12, 40}) {
        for (int slot : {0, 7, 8, 10}) ColorScheme.fonts[slot].height = height;
        ColorScheme.fonts[14].height = 4;
        // Measuring needs a device context but no room to paint, so the surface can be smaller
        // than the card.
        Surface s(10, 10);
        const StripMetrics m = MeasureStripCards(s.dc);
        EXPECT_GT(m.rowHeight, 0);
        EXPECT_GE(m.colWidth, m.rowHeight) << height;
    }
}

// An index card of the strip (深证成指 near 10034.47) shows its low and high whole, each centred in its half of the
// card and a digit's width apart at least: they ran together ("L:10034.47H:10034.94").
TEST(StripMeasure, EachHalfOfACardHoldsAnIndexsLowOrHighApartFromTheOther) {
    DistinctScheme();
    // The same size as the font created below, so the texts are measured here at the height the
    // scheme gives slot 14.
    ColorScheme.fonts[14].height = 16;
    Surface s(10, 10);
    const StripMetrics m = MeasureStripCards(s.dc);
    // A negative height asks for the character height without the internal leading, where a
    // positive one would mean the whole cell.
    HFONT font = CreateFontA(-16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
    HGDIOBJ old = SelectObject(s.dc, font);
    // Measures with whatever font is selected in the surface at the time, so it is only meaningful
    // between the two SelectObject calls.
    auto width = [&](const char* text) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(s.dc, text, int(strlen(text)), &size);
        return int(size.cx);
    };
    const int half = m.colWidth / 2, low = width("L:10500.00"), high = width("H:10500.00");
    EXPECT_LT(low, half);
    EXPECT_LT(high, half);
    // A text centred in its half leaves (half - width) / 2 free on either side, and the gap is the
    // low's right margin plus the high's left one. With a half of 100 and texts of 80 and 82 that
    // is 10 + 9 = 19, which must be at least one digit wide.
    EXPECT_GE((half - low) / 2 + (half - high) / 2, width("0")) << "the gap between the low and the high";
    // The old font goes back first, because a font must not be deleted while it is selected in a
    // device context.
    SelectObject(s.dc, old);
    DeleteObject(font);
}

TEST(StripSearch, FirstShownCardOfTheContract) {
    // The contract (1, 5) stands at positions 0 and 3, so the search has to return the first of
    // the two.
    StripBlockFixture f({{1, 5}, {2, 5}, {1, 300}, {1, 5}});
    // Market in the low 16 bits, index above them: (1, 300) is 1 + 300 * 65536 = 19660801. An
    // index above 255 also catches a comparison that keeps only one byte.
    const auto packed = [](int market, int index) { return market | (index << 16); };
    EXPECT_EQ(FindStripCard(&f.block, 4, packed(1, 5)), 0);
    EXPECT_EQ(FindStripCard(&f.block, 4, packed(2, 5)), 1);
    EXPECT_EQ(FindStripCard(&f.block, 4, packed(1, 300)), 2);
    EXPECT_EQ(FindStripCard(&f.block, 2, packed(1, 300)), -1) << "beyond the shown cards";
    // 99 shown cells exceed the four members, so the search has to stop at the member count and
    // not read past the array.
    EXPECT_EQ(FindStripCard(&f.block, 99, packed(3, 5)), -1);
    EXPECT_EQ(FindStripCard(nullptr, 4, packed(1, 5)), -1);
}

// One loaded market with two contracts, for painting cards straight into memory without a frame.
class StripCards : public testing::Test {
  protected:
    StripCards() : tree_({vxtest::MarketSetup{}}) {
        // The name table is written before Init loads the tree, which is what gives the market its
        // two instruments.
        tree_.NameTable("mkt", {{"IF2406", "沪深2406", 0}, {"IF2409", "沪深2409", 0}});
    }
    void SetUp() override {
        // Loading is checked here and not in the constructor, because a fatal assertion in SetUp
        // keeps the test body from running on tables that are not there.
        ASSERT_TRUE(tree_.Init());
        DistinctScheme();
        // A reference into the loaded table itself, which is where the cards read their figures.
        // Only the first contract is filled, with a last price of 3125200 above the settlement of
        // 3000000.
        QuoteRecord& q = GetMarket(0)->quotes[0];
        q.prevSettlement = 3000000;
        q.last = 3125200;
        q.low = 2990000;
        q.high = 3130000;
    }
    vxtest::MarketTree tree_;
};

TEST_F(StripCards, CardBandsFrameAndRisingTail) {
    StripBlockFixture f({{0, 0}, {0, 1}});
    Surface s(200, 100);
    const RECT card{0, 0, 200, 100};
    // After the rectangle come column, row and number of columns; the member shown is row *
    // columns + column, here 0.
    DrawQuoteStripCell(s.dc, card, 0, 0, 1, &f.block);
    EXPECT_EQ(GetPixel(s.dc, 2, 2), Slot(55)) << "the name band's fill";
    EXPECT_GT(s.Count(Slot(61), card), 0) << "the time and low/high bands";
    EXPECT_GT(s.Count(Slot(23), card), 0) << "the name";
    EXPECT_GT(s.Count(Slot(47), card), 0) << "the price's leading digits";
    EXPECT_GT(s.Count(Slot(20), card), 0) << "its last digits above the previous settlement";
    // Slot 18 must be absent from a card whose price has risen, so the tail's colour really
    // depends on the comparison with the settlement.
    EXPECT_EQ(s.Count(Slot(18), card), 0);
    EXPECT_EQ(GetPixel(s.dc, 0, 50), Slot(31));
    // The right edge of a RECT is exclusive, so 199 is the card's last pixel column.
    EXPECT_EQ(GetPixel(s.dc, 199, 50), Slot(31));
}

TEST_F(StripCards, NeighboursShareTheirBorderLines) {
    StripBlockFixture f({{0, 0}, {0, 1}, {0, 0}, {0, 1}});
    Surface s(300, 200);
    // Column 1 of row 1 in two columns is member 3. The surface extends beyond the card on the
    // left and above, so lines drawn outside its rectangle can be seen.
    DrawQuoteStripCell(s.dc, RECT{100, 100, 200, 200}, 1, 1, 2, &f.block);
    EXPECT_EQ(GetPixel(s.dc, 99, 150), Slot(31)) << "one pixel left of a card not in column 0";
    EXPECT_EQ(GetPixel(s.dc, 150, 99), Slot(31)) << "one pixel above a card not in row 0";
    // The border reaches over by one pixel only; the second pixel out is still untouched.
    EXPECT_EQ(GetPixel(s.dc, 98, 150), kPaper);
}

TEST_F(StripCards, HintsAndEmptyCells) {
    StripBlockFixture empty({});
    // No block at all and a block without members must look the same: a hint in the first cell and
    // no text in the next.
    for (const BlockRecord* block : std::vector<const BlockRecord*>{nullptr, &empty.block}) {
        Surface s(300, 100);
        DrawQuoteStripCell(s.dc, RECT{0, 0, 150, 100}, 0, 0, 2, block);
        DrawQuoteStripCell(s.dc, RECT{150, 0, 300, 100}, 1, 0, 2, block);
        EXPECT_GT(s.Count(Slot(23), RECT{0, 0, 150, 100}), 0) << "the hint in cell (0, 0)";
        EXPECT_EQ(s.Count(Slot(23), RECT{150, 0, 300, 100}), 0);
    }
}

TEST_F(StripCards, MemberOutsideTheTablesDrawsNothing) {
    // Market 99 is not loaded; instrument 500 lies past the market's two.
    StripBlockFixture f({{99, 0}, {0, 500}, {-1, 0}, {0, 0}});
    Surface s(100, 100);
    // Row 0 of four columns maps columns 0 to 2 to the three unusable members. The valid fourth is
    // left out, since it would paint.
    for (int col = 0; col < 3; ++col) DrawQuoteStripCell(s.dc, RECT{0, 0, 100, 100}, col, 0, 4, &f.block);
    DrawQuoteStripCell(s.dc, RECT{0, 0, 100, 100}, 0, 5, 4, &f.block);  // past the members
    // All 10000 pixels are still paper, so not even a border or a band is drawn for such a cell.
    EXPECT_EQ(s.Count(kPaper, RECT{0, 0, 100, 100}), 100 * 100);
}

// The strip on the frame.
using StripOnFrame = paneltest::FrameWithPanels;

TEST_F(StripOnFrame, MenuSwitchShowsAndHidesStripAndSplitter) {
    Make();
    vxtest::WatchedSubscription subscription;
    // Each marking starts a fresh watch, so the check that follows speaks only of the click in
    // between.
    subscription.Mark(*frame_, true);
    frame_->Q1->Click();
    EXPECT_TRUE(frame_->Q1->Checked);
    EXPECT_TRUE(frame_->DrawGrid1->Visible);
    EXPECT_TRUE(frame_->Splitter1->Visible);
    EXPECT_TRUE(subscription.Sent()) << "the shown strip's cards are subscribed";
    subscription.Mark(*frame_, true);
    frame_->N41->Click();
    EXPECT_FALSE(frame_->Q1->Checked);
    EXPECT_FALSE(frame_->DrawGrid1->Visible);
    EXPECT_FALSE(frame_->Splitter1->Visible);
    EXPECT_TRUE(subscription.Sent()) << "the hidden strip's cards leave the subscription";
    // Q1 toggles: the first click shows the strip again and the second hides it.
    frame_->Q1->Click();
    frame_->Q1->Click();
    EXPECT_FALSE(frame_->DrawGrid1->Visible);
}

// "选择商品(&B)": the user's blocks offered in a picker under its own caption, hot keys held meanwhile; the block
// chosen becomes the strip's, a cancel keeps the one shown.
TEST_F(StripOnFrame, TheStripsBlockIsChosenInThePickerOfTheUsersBlocks) {
    Make();
    // Starting from no blocks makes the one allocated next the picker's first row, which the
    // double click below aims at.
    BlockClearAll(true);
    BlockRecord* fav = BlockAllocate();
    ASSERT_NE(fav, nullptr);
    strcpy(fav->name, "Fav");
    frame_->Q1->Click();
    std::string caption;
    bool held = false;
    // Stands in for the user while a modal form is up, so it has to be installed before the menu
    // click that opens the picker.
    SetModalFormResponder([&](TCustomForm* form) {
        auto* picker = dynamic_cast<TEdtBlk*>(form);
        if (!picker) return mrCancel;
        caption = AnsiString(picker->Caption).c_str();
        // Sampled while the picker is open, because both flags matter only then; the block on hot
        // keys must be gone again after the click returns.
        held = HotKeysBlocked && ModalDialogActive;
        const TRect r = picker->ListBox1->ItemRect(0);
        vxtest::DoubleClick(picker->ListBox1->Handle, r.left + 4, r.top + 3);
        vxtest::PumpUntil([&] { return picker->chosen; });
        return mrOk;
    });
    vxtest::WatchedSubscription subscription;
    subscription.Mark(*frame_, true);
    frame_->N34->Click();
    EXPECT_EQ(caption, "选择报价排板块");
    EXPECT_TRUE(held);
    EXPECT_FALSE(HotKeysBlocked);
    EXPECT_EQ(frame_->StripBlock, fav);
    EXPECT_EQ(frame_->StripBlockId, fav->blockId);
    EXPECT_TRUE(subscription.Sent()) << "the strip's contracts are subscribed";

    // The second round cancels, and the strip must still hold the block from the first.
    SetModalFormResponder([](TCustomForm*) { return mrCancel; });
    frame_->N34->Click();
    EXPECT_EQ(frame_->StripBlock, fav);
    // The first responder refers to this test's local variables, so none of the test's own is left
    // installed when they go.
    vxtest::InstallDefaultModalFormResponder();

    // The block chosen is written by name at the close, for the next start.
    CloseTestFrame(frame_, true);
    EXPECT_EQ(ConfigureMgr::Instance()->GetString(CFG_SETTING, "Parameter", "QuoteBlock", ""), "Fav");
    Make();
    // The frame lets go of its block pointer before the blocks are cleared, so it is not left with
    // one to a cleared record.
    frame_->StripBlock = nullptr;
    BlockClearAll(true);
}

TEST_F(StripOnFrame, ThreeColumnsRefusedWhenNotNarrowerThanTheFormLessThirty) {
    Make();
    // A maximized window would not keep the width of 640 that the limit of 610 is worked out from.
    frame_->WindowState = wsNormal;
    frame_->SetBounds(0, 0, 640, 460);
    frame_->Q1->Click();
    frame_->DrawGrid1->DefaultColWidth = 204;  // 612 is not below 610
    frame_->N310->Click();
    EXPECT_EQ(frame_->DrawGrid1->ColCount, 1);
    // Three columns of 203 make 609, just under the limit, so the same menu item now succeeds.
    frame_->DrawGrid1->DefaultColWidth = 203;
    frame_->N310->Click();
    EXPECT_EQ(frame_->DrawGrid1->ColCount, 3);
    EXPECT_EQ(frame_->DrawGrid1->Width, 609);
    // The check marks are set when the menu opens, so its handler is called directly to bring them
    // in line with the three columns.
    frame_->PopupMenu3->OnPopup(frame_->PopupMenu3);
    EXPECT_TRUE(frame_->N310->Checked);
    EXPECT_FALSE(frame_->N110->Checked);
}

TEST_F(StripOnFrame, SplitterBelowOneCardGivesOneColumnOfCardWidth) {
    Make();
    frame_->Q1->Click();
    frame_->DrawGrid1->DefaultColWidth = 120;
    frame_->DrawGrid1->ColCount = 2;
    // Setting the width and then calling the splitter's handler plays the end of a drag.
    frame_->DrawGrid1->Width = 50;
    frame_->Splitter1->OnMoved(frame_->Splitter1);
    EXPECT_EQ(frame_->DrawGrid1->ColCount, 1);
    EXPECT_EQ(frame_->DrawGrid1->Width, 120);
    frame_->DrawGrid1->Width = 370;
    frame_->Splitter1->OnMoved(frame_->Splitter1);
    // 370 / 120 leaves room for three whole cards.
    EXPECT_EQ(frame_->DrawGrid1->ColCount, 3);
}

TEST_F(StripOnFrame, ADoubleClickOpensAChartSteppingThroughTheStripFromTheCardClicked) {
    StripBlockFixture f({{0, 4}, {0, 1}, {0, 7}});
    Make();
    // The strip points at a block local to this test, hence the reset at the end, before the frame
    // is closed by the fixture.
    frame_->StripBlock = &f.block;
    frame_->Q1->Click();
    frame_->DrawGrid1->DefaultColWidth = 60;
    frame_->DrawGrid1->DefaultRowHeight = 40;
    frame_->DrawGrid1->ColCount = 2;
    // Passing true keeps the two columns; three members then need two rows, which puts the third
    // card first in the second row.
    frame_->ResizeQuoteStrip(true);
    frame_->Show();
    HWND grid = frame_->DrawGrid1->Handle;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(grid) != FALSE; }));
    ASSERT_GE(frame_->DrawGrid1->RowCount, 2);
    // Packs each contract into one number, so whole lists can be compared in order and printed on
    // failure.
    const auto ids = [](const std::vector<STKPTR>& list) {
        std::vector<uint32_t> packed;
        for (const STKPTR& p : list) packed.push_back(uint32_t(p.ToInt()));
        return packed;
    };
    struct Case {
        bool trendFirst, viewHoldsList;
    };
    // The menu item decides between trend and K-line view, and the page decides whether the list
    // of steps is kept. The two rounds cover both values of each.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        frame_->MenuItem94->Checked = c.trendFirst;
        page_.holdStepLists = c.viewHoldsList;
        // Emptied before each click, so the first record belongs to this round.
        page_.records.clear();
        vxtest::DoubleClick(grid, 10, 45);  // the first column of the second row: the third card
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !page_.records.empty(); }));
        const auto& r = page_.records[0];
        EXPECT_EQ(r.kind, c.trendFirst ? ViewKind::Trend : ViewKind::KLine);
        EXPECT_EQ(r.contract.ToInt(), STKPTR(0, 0, 7).ToInt());
        EXPECT_EQ(r.stepAt, 2);
        EXPECT_EQ(ids(r.steps), ids({STKPTR(0, 0, 4), STKPTR(0, 0, 1), STKPTR(0, 0, 7)}));
        EXPECT_EQ(FindContractStepList(r.stepList) != nullptr, c.viewHoldsList) << "a list no view took is freed";
        // A list the view held is still registered, so the test releases it in the view's place.
        if (c.viewHoldsList) ReleaseStepList(r.stepList);
    }
    frame_->StripBlock = nullptr;
}

TEST_F(StripOnFrame, SubscribedCardsAreTheShownOnes) {
    StripBlockFixture f({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
    Make();
    frame_->StripBlock = &f.block;
    frame_->DrawGrid1->ColCount = 2;
    frame_->DrawGrid1->RowCount = 2;
    FrameSubscriptionSources sources(*frame_);
    // Starts at a value no grid can have, so the 4 expected later must have been written by the
    // call.
    int cells = -1;
    EXPECT_EQ(sources.QuoteStripBlock(cells), nullptr) << "a hidden strip subscribes nothing";
    frame_->DrawGrid1->Visible = true;
    EXPECT_EQ(sources.QuoteStripBlock(cells), &f.block);
    // Two columns by two rows show four of the five members; the fifth is left out of the
    // subscription.
    EXPECT_EQ(cells, 4);
    frame_->StripBlock = nullptr;
}

// The frame over a loaded market, for the cards' live prices.
class StripQuotesOnFrame : public testing::Test {
  protected:
    StripQuotesOnFrame() : markets_({vxtest::MarketSetup{}}), user_(markets_.Tree().User()) {
        // Brings in the project's configuration while leaving files the tree has already written
        // as they are.
        std::filesystem::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        markets_.NameTable("mkt", {{"IF2406", "沪深2406", 0}, {"IF2409", "沪深2409", 0}});
    }
    ~StripQuotesOnFrame() override {
        // The test's block fixture is gone by the time this destructor runs, so the pointer is
        // dropped before closing the frame can use it.
        if (frame_) frame_->StripBlock = nullptr;
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
    }
    void SetUp() override { ASSERT_TRUE(markets_.Init()); }

    // Declared first because user_ is built from its path, and destroyed last, after the objects
    // that work on the tree.
    vxtest::MarketTree markets_;
    nettest::ScopedUserPath user_;
    paneltest::FakePage page_;
    TMFrame* frame_ = nullptr;
};

TEST_F(StripQuotesOnFrame, ABurstOfRecordsMarksOnlyItsCardWhichIsPaintedOnceWithTheLastFigures) {
    vxtest::AnswerLoginForm();
    frame_ = new TMFrame(nullptr);
    frame_->Page = &page_;
    paneltest::HideStrip(*frame_);
    // The scheme has to be in place before the strip is measured, since the cards' size follows
    // from its fonts.
    DistinctScheme();
    StripBlockFixture f({{0, 0}, {0, 1}});
    for (int i = 0; i < 2; ++i) {
        QuoteRecord& q = GetMarket(0)->quotes[i];
        q.prevSettlement = 3000000;
        q.last = 3000000;
    }
    frame_->StripBlock = &f.block;
    frame_->Q1->Click();
    // Measuring sets the card size, the column count is set on top of it, and only then can the
    // strip be fitted with its columns kept.
    frame_->MeasureQuoteStrip();
    frame_->DrawGrid1->ColCount = 2;
    frame_->ResizeQuoteStrip(true);
    frame_->Show();
    HWND grid = frame_->DrawGrid1->Handle;
    const int w = frame_->DrawGrid1->DefaultColWidth, h = frame_->DrawGrid1->DefaultRowHeight;
    // Copies one card's pixels from a window image, cut off at the image's edge, so cards can be
    // compared by themselves.
    auto region = [&](const vxtest::WindowImage& g, int left) {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < h && y < g.height; ++y)
            for (int x = left; x < left + w && x < g.width; ++x) pixels.push_back(g.At(x, y));
        return pixels;
    };
    // Both cards must show their name band before anything is counted: (2, 2) lies in the first,
    // (w + 2, 2) in the second.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(grid);
        return g.Valid() && g.width >= 2 * w && g.At(2, 2) == Slot(55) && g.At(w + 2, 2) == Slot(55);
    }));
    // Leftover messages are handled first, or a late paint from showing the frame would be counted
    // as one of the burst's.
    vxtest::Drain(grid);
    const auto before = vxtest::GrabWindow(grid);

    // Twenty deals of the second card in one frame, read as the real-time client reads them.
    std::string records;
    for (int i = 0; i < 20; ++i) {
        quotesim::QuoteFields q;
        q.marketId = uint16_t(MarketDefinitions[0].id);
        q.code = "IF2409";
        q.time = 100000;
        // The price rises by one with each record, from 3111100 to 3111119, so the last figure
        // shows whether all twenty were applied.
        q.last = q.high = 3111100 + i;
        q.low = 3000000;
        q.totalVolume = 10 + i;
        q.currentVolume = 1;
        records += quotesim::QuoteRecordBytes(1, q);
    }
    const std::string frame = quotesim::RecordsFrame(records, quotesim::Packing::Plain);
    const uint64_t paintsBefore = VxPaintCount(grid);
    const HWND savedFrame = MainFrameHandle;
    // The client's notices go to this handle, so it points at the test's frame while the records
    // are fed and is put back afterwards.
    MainFrameHandle = frame_->Handle;
    TRealDataClnt client;
    client.FeedReceived(frame.data(), int(frame.size()));
    MainFrameHandle = savedFrame;
    EXPECT_EQ(GetMarket(0)->quotes[1].last, 3111119) << "every record is applied at once";
    EXPECT_EQ(VxPaintCount(grid), paintsBefore) << "nothing is painted inside the quote events";
    RECT pending{};
    // With FALSE the pending area is only read, neither erased nor validated, so the paint under
    // test still takes place. It must be exactly the second card, from w to 2 * w.
    ASSERT_TRUE(GetUpdateRect(grid, &pending, FALSE));
    EXPECT_EQ(pending.left, w);
    EXPECT_EQ(pending.right, 2 * w);
    EXPECT_EQ(pending.top, 0);
    EXPECT_EQ(pending.bottom, h);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return region(vxtest::GrabWindow(grid), w) != region(before, w); }));
    // Whatever the burst posted has run, and left nothing more to paint.
    vxtest::Drain(grid);
    EXPECT_FALSE(GetUpdateRect(grid, &pending, FALSE));
    EXPECT_EQ(VxPaintCount(grid), paintsBefore + 1) << "the burst is painted once";
    const auto painted = vxtest::GrabWindow(grid);
    EXPECT_EQ(region(painted, 0), region(before, 0)) << "the other card stays as it was";
    // The one paint showed the last record's figures: painting the card again from the table changes nothing.
    InvalidateRect(grid, nullptr, FALSE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return VxPaintCount(grid) == paintsBefore + 2; }));
    EXPECT_EQ(region(vxtest::GrabWindow(grid), w), region(painted, w));
}

TEST_F(StripQuotesOnFrame, ACardPastTheLastMemberShowsTheStripsColour) {
    vxtest::AnswerLoginForm();
    frame_ = new TMFrame(nullptr);
    frame_->Page = &page_;
    paneltest::HideStrip(*frame_);
    DistinctScheme();
    StripBlockFixture f({{0, 0}});
    frame_->StripBlock = &f.block;
    frame_->Q1->Click();
    frame_->MeasureQuoteStrip();
    frame_->DrawGrid1->ColCount = 2;
    frame_->ResizeQuoteStrip(true);
    frame_->Show();
    HWND grid = frame_->DrawGrid1->Handle;
    const int w = frame_->DrawGrid1->DefaultColWidth, h = frame_->DrawGrid1->DefaultRowHeight;
    // A VCL colour may be a system colour index; it has to be turned into plain RGB before it can
    // be compared with pixels.
    const COLORREF strip = ColorToRGB(frame_->DrawGrid1->Color);
    // The image must cover both cards in full, because the loop below reads every pixel of the
    // second.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(grid);
        return g.Valid() && g.width >= 2 * w && g.height >= h && g.At(2, 2) == Slot(55);
    }));
    const auto shown = vxtest::GrabWindow(grid);
    int other = 0;
    for (int y = 0; y < h; ++y)
        for (int x = w; x < 2 * w; ++x) other += shown.At(x, y) != strip;
    EXPECT_EQ(other, 0) << "the empty card beside the only one";
}
