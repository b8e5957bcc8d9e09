// The main window's status bar on the display server: the frame shown with the built skin over a loaded market,
// grabbed from the screen (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/page_bar.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "net/real_records.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/png_grab.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "vcl/panel.h"
#include "vcl/screen_grab.h"

namespace fs = std::filesystem;

namespace {

// A rectangle of the screen and its last grab. The rectangle is fixed at construction, and pixels
// stays empty until Grab has succeeded, so At and Save come after it.
struct Shot {
    int x, y, width, height;
    std::vector<COLORREF> pixels;
    Shot(int sx, int sy, int w, int h) : x(sx), y(sy), width(w), height(h) {}
    bool Grab() { return VclGrabScreen(x, y, width, height, pixels); }
    // Takes screen coordinates, not the rectangle's own, and does not check them. In a shot at
    // (100, 700) that is 1280 wide, At(102, 701) reads pixel 1 * 1280 + 2 = 1282.
    COLORREF At(int sx, int sy) const { return pixels[static_cast<size_t>(sy - y) * width + (sx - x)]; }
    void Save(const char* name) const { packgrab::SavePng(name, pixels, width, height); }
};

// The control's place and size are read once, here. A control moved or resized later needs a new
// shot, so take it after the layout is settled.
Shot ShotOf(TWinControl* control) {
    POINT at{0, 0};
    ClientToScreen(control->Handle, &at);
    return Shot(at.x, at.y, control->Width, control->Height);
}

// Must not exceed the number of codes in Contracts(), whose loop indexes that array up to this
// count.
constexpr int kStripContracts = 12;

// The two indexes come first, so the contracts start at index 2: IF2406 is 2, IC2406 is 3, SC2406
// is 13. StripBlock and the tests' price calls count on that order.
std::vector<vxtest::InstrumentSetup> Contracts() {
    std::vector<vxtest::InstrumentSetup> list = {{"000001", "上证指数", 0}, {"399001", "深证成指", 0}};
    const char* codes[] = {"IF", "IC", "IH", "TF", "T", "AU", "AG", "CU", "AL", "ZN", "RB", "SC"};
    for (int i = 0; i < kStripContracts; ++i)
        list.push_back({std::string(codes[i]) + "2406", std::string(codes[i]) + "主力", 0});
    return list;
}

// A block of the strip's contracts (indexes 2 and on), over its own member array.
class StripBlock {
  public:
    // With 12 contracts the members get indexes 2 to 13; their other fields stay zero.
    explicit StripBlock(int count) : members_(size_t(count)) {
        memset(&record_, 0, sizeof record_);
        strcpy(record_.name, "报价排");
        record_.blockId = 77;
        for (int i = 0; i < count; ++i) {
            memset(&members_[size_t(i)], 0, sizeof members_[size_t(i)]);
            members_[size_t(i)].index = int16_t(2 + i);
        }
        // The record points into this object's own vector, which is not resized afterwards. The
        // block must therefore outlive any use of Record(), and a copied block would still point
        // at the first one's members.
        record_.members = members_.data();
        record_.memberCount = uint16_t(count);
    }
    BlockRecord* Record() { return &record_; }

  private:
    BlockRecord record_;
    std::vector<BLKSTKPTR> members_;
};

// A frame over one loaded market with fixed prices. The constructor lays out the files, SetUp
// loads the market and prices it, and each test then calls Make once it has set what the frame
// should find at its creation.
class PanelsOnScreen : public testing::Test {
  protected:
    PanelsOnScreen() : markets_({vxtest::MarketSetup{}}), user_(markets_.Tree().User()) {
        // Settings the market tree has already written are kept; the skins below replace whatever
        // is there.
        fs::copy(vxtest::ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(VX_GENERATED_SKINS, fs::path(markets_.Tree().Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        markets_.NameTable("mkt", Contracts());
    }
    ~PanelsOnScreen() override {
        // A test's StripBlock is a local and is gone by now, even when a failed ASSERT left the
        // test early, so the frame must drop its pointer before it is closed.
        if (frame_) frame_->StripBlock = nullptr;
        CloseTestFrame(frame_, true);
        SetPageSide(nullptr);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        DataCenter::FreeInstance();
        SkinLayout = savedLayout_;
    }
    void SetUp() override {
        ASSERT_TRUE(markets_.Init());
        savedLayout_ = SkinLayout;
        // Index 0 stands level with its base of 3000000 and each later one 12340 higher than the
        // one before: index 1 at 3012340, index 5 at 3061700.
        for (int i = 0; i < 2 + kStripContracts; ++i) Price(i, 3000000 + i * 12340, 3000000);
    }
    // Writes straight into the market's record and tells nobody. A frame already on screen needs a
    // WM_QUOTE_EVENT as well. The market must be loaded first.
    void Price(int index, int32_t last, int32_t base) {
        QuoteRecord& q = GetMarket(0)->quotes[index];
        // Both references get the same base, so a change comes out the same whichever of them it
        // is measured from.
        q.prevClose = base;
        q.prevSettlement = base;
        q.last = last;
        q.low = base - 50000;
        q.high = base + 80000;
        q.totalVolume = 1234567.0 * (index + 1);
        q.amount = 98765432100.0 * (index + 1);
        q.openInterest = 45678u * uint32_t(index + 1);
        // Hour, minute and second packed six bits apart, with the index as the second: index 5
        // gives 14:25:05, or 57344 + 1600 + 5 = 58949.
        q.time = (14u << 12) | (25u << 6) | uint32_t(index);
    }
    // The layout as the user picks it (the menu bar reads it when the frame is made); the colour scheme as the
    // process loads it at start.
    void Make(int layout) {
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Layout", layout);
        LoadStyleSettings();
        // The login form comes up while the frame is being constructed, so its answer has to be in
        // place before that.
        vxtest::AnswerLoginForm();
        SetPageSide(&side_);
        frame_ = new TMFrame(nullptr);
        frame_->Page = &page_;
        paneltest::HideStrip(*frame_);
        // Out of the maximised state first, so that the frame takes the bounds that follow and its
        // size does not depend on the display's.
        frame_->WindowState = wsNormal;
        frame_->SetBounds(0, 0, 1280, 800);
        frame_->Show();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->Handle) != FALSE; }));
        ASSERT_EQ(SkinLayout, layout);
    }

    // Declared before user_, which is built from this tree's user folder.
    vxtest::MarketTree markets_;
    nettest::ScopedUserPath user_;
    // The frame and the page side setting hold pointers to these two. The destructor's body closes
    // the frame and clears the setting before the members go.
    paneltest::FakePage page_;
    paneltest::FakePageSide side_;
    TMFrame* frame_ = nullptr;
    // Until SetUp has saved the real layout, this is the value the destructor puts back.
    int32_t savedLayout_ = 1;
};

}  // namespace

TEST_F(PanelsOnScreen, StatusBarWithQuoteRowsIndicatorAndClock) {
    auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    rows->Init(nullptr);
    // The three rows name the contracts at indexes 0, 1 and 2, which SetUp has priced.
    rows->SetRow(0, "沪,1000,000001,2");
    rows->SetRow(1, "深,1000,399001,2");
    rows->SetRow(2, "期,1000,IF2406,0");
    Price(1, 2990000, 3000000);  // below its base: green
    Make(1);
    frame_->Panel5->Tag = 2;
    frame_->StatusBar->Invalidate();
    TWinControl* bar = frame_->StatusBar;
    Shot shot = ShotOf(bar);
    POINT panel2{0, 0};
    ClientToScreen(frame_->Panel2->Handle, &panel2);
    const int middle = panel2.y + frame_->Panel2->Height / 2;
    // Painting happens while messages are pumped, so the grab is repeated until both separators
    // show. They lie 228 pixels apart, at 227 and 455, closing the first and second rows. The
    // checks below all read the grab that passed.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return shot.Grab() && shot.At(panel2.x + 227, middle) == frame_->Skin.StatusCol &&
               shot.At(panel2.x + 455, middle) == frame_->Skin.StatusCol;
    })) << "the rows' separators in StatusCol";
    shot.Save("status_bar");
    int red = 0, green = 0, yellow = 0;
    // Only exact matches count, and how many pixels a glyph fills depends on the font, so the
    // checks ask for more than none instead of a fixed number.
    for (COLORREF c : shot.pixels) {
        red += c == frame_->Skin.StatusTextRed;
        green += c == frame_->Skin.StatusTextGreen;
        yellow += c == frame_->Skin.StatusTextYellow;
    }
    EXPECT_GT(red, 0) << "the rising rows and the indicator's red letter";
    EXPECT_GT(green, 0) << "the falling row";
    EXPECT_GT(yellow, 0) << "the third figures";

    // The indicator and then the clock close the bar at its right edge, each with text in its stretch.
    auto left = [&](TWinControl* c) {
        POINT p{0, 0};
        ClientToScreen(c->Handle, &p);
        return p.x;
    };
    const int barRight = shot.x + shot.width;
    // Right edges are exclusive: where one panel's left plus width equals the next one's left,
    // they touch without gap or overlap.
    EXPECT_EQ(left(frame_->Panel6) + frame_->Panel6->Width, barRight);
    EXPECT_EQ(left(frame_->Panel5) + frame_->Panel5->Width, left(frame_->Panel6));
    EXPECT_GT(left(frame_->Panel5), panel2.x + frame_->Panel2->Width);
    // Counts in the pixels already grabbed, over the control's columns and the bar's whole height.
    // The control must lie within the bar's width, as At checks nothing.
    auto textIn = [&](TWinControl* c) {
        int n = 0;
        for (int y = shot.y; y < shot.y + shot.height; ++y)
            for (int x = left(c); x < left(c) + c->Width; ++x) n += shot.At(x, y) == frame_->Skin.StatusText;
        return n;
    };
    EXPECT_GT(textIn(frame_->Panel6), 0) << "the clock's digits";
    EXPECT_GT(textIn(frame_->Panel5), 0) << "the title and the antenna";
}

TEST_F(PanelsOnScreen, StripCardsOfABlockFollowTheirPricesBetweenTwoGrabs) {
    Make(1);
    StripBlock block(kStripContracts);
    frame_->StripBlock = block.Record();
    frame_->StripBlockId = block.Record()->blockId;
    frame_->Q1->Click();
    frame_->MeasureQuoteStrip();
    // Two columns put the contracts in reading order: the first two in row 0, the third and fourth
    // in row 1.
    frame_->DrawGrid1->ColCount = 2;
    frame_->ResizeQuoteStrip(true);
    frame_->DrawGrid1->Invalidate();
    // Read after the strip has been measured and resized, since every sample point and card below
    // is worked out from these sizes.
    const int w = frame_->DrawGrid1->DefaultColWidth, h = frame_->DrawGrid1->DefaultRowHeight;
    ASSERT_GE(frame_->DrawGrid1->RowCount, 2);
    Shot shot = ShotOf(frame_->DrawGrid1);
    const COLORREF nameFill = COLORREF(ColorScheme.colors[55]), frameColour = COLORREF(ColorScheme.colors[31]);
    // Samples the first card and the fourth, each near the right end of its name band, and the
    // frame line at the left edge. Without this wait the "before" picture could be a half-painted
    // strip.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return shot.Grab() && shot.At(shot.x + w - 4, shot.y + 2) == nameFill &&
               shot.At(shot.x + 2 * w - 4, shot.y + h + 2) == nameFill && shot.At(shot.x, shot.y + 3) == frameColour;
    })) << "every shown card painted, framed, over the name band's fill";
    shot.Save("strip_before");
    // A copy, because the next Grab overwrites the shot's pixels.
    const std::vector<COLORREF> before = shot.pixels;
    // Cuts one cell out of a grab, column first and then row, in the grid's own coordinates. Card
    // (1, 1) is x from w to 2w - 1 and y from h to 2h - 1. It takes the pixels as an argument so
    // that both grabs can be cut alike.
    auto card = [&](const std::vector<COLORREF>& pixels, int c, int r) {
        std::vector<COLORREF> out;
        for (int y = r * h; y < (r + 1) * h; ++y)
            for (int x = c * w; x < (c + 1) * w; ++x) out.push_back(pixels[size_t(y) * shot.width + x]);
        return out;
    };
    // The fourth contract (second row, second column) trades higher; only its card changes.
    Price(2 + 3, 3000000 + 3 * 12340 + 45600, 3000000);
    // The price went from 3037020 to 3082620 in the record only; this slot names the contract and
    // the changed field to the frame. SendMessageA returns after the message is handled, so a
    // local slot lives long enough.
    QuoteEventSlot slot{STKPTR(0, 0, 2 + 3), kChangedLast};
    SendMessageA(frame_->Handle, WM_QUOTE_EVENT, MAKEWPARAM(kQuoteEventRecord, 1), LPARAM(&slot));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Grab() && card(shot.pixels, 1, 1) != card(before, 1, 1); }));
    shot.Save("strip_after");
    // Once the fourth card differs, the first and third are compared in that same grab: a repaint
    // that altered them would show here.
    EXPECT_EQ(card(shot.pixels, 0, 0), card(before, 0, 0));
    EXPECT_EQ(card(shot.pixels, 0, 1), card(before, 0, 1));
    // The block ends with this test, before the fixture closes the frame.
    frame_->StripBlock = nullptr;
}

// The page bar with three system pages (the second open) and a user page: its background gradient, the open
// page's button in its selected colours, and PageOther's arrow in the text colour.
TEST_F(PanelsOnScreen, PageBarInBothLayouts) {
    // The frame reads the layout when it is made, so each round builds its own frame and closes it
    // at the end.
    for (int layout : {1, 0}) {
        side_.pages = {{"综合", paneltest::SystemPath(0)},
                       {"期货", paneltest::SystemPath(1)},
                       {"期权", paneltest::SystemPath(2)},
                       {"我的一", "..\\user\\p1.ppg"}};
        Make(layout);
        frame_->RebuildPageMenu(2);
        TToolBar* bar = frame_->PageBar;
        bar->Invalidate();
        const MainSkin& skin = frame_->Skin;
        // The button's shape, not the layout number, tells whether the bar stands upright; the
        // sample points and expected colours below follow from it.
        const bool tall = bar->ButtonWidth < bar->ButtonHeight;
        TToolButton* open = frame_->Page2;
        ASSERT_TRUE(open->Down);
        Shot shot = ShotOf(bar);
        // Inside the open page's button, away from its caption: the tab's fill (tall) or the gradient's first row.
        const int insideX = shot.x + open->Left + (tall ? 6 : open->Width - 4);
        const int insideY = shot.y + open->Top + (tall ? 3 : 0);
        const COLORREF selected = tall ? skin.PageBarSelectedBottom : skin.PageBarSelectedTop;
        // Past the last button the bar shows its own gradient: its first row is PageBarTop.
        const int emptyX = tall ? shot.x + 2 : shot.x + shot.width - 2;
        // The upright bar is sampled two rows above its bottom, so the expected colour is that row
        // of the gradient: row 598 for a bar 600 high. The wide bar is sampled in row 0, which is
        // PageBarTop itself.
        const int emptyY = tall ? shot.y + shot.height - 2 : shot.y;
        const COLORREF emptyColour =
            tall ? GradientRow(skin.PageBarTop, skin.PageBarBottom, shot.height - 2, shot.height) : skin.PageBarTop;
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            return shot.Grab() && shot.At(insideX, insideY) == selected && shot.At(emptyX, emptyY) == emptyColour;
        })) << "layout "
            << layout;
        shot.Save(layout == 1 ? "page_bar_layout1" : "page_bar_layout0");
        // With a system page open PageOther is up, its arrow in the normal text colour (wide: its tip under the
        // middle, 10 pixels from the right).
        TToolButton* other = frame_->PageOther;
        EXPECT_FALSE(other->Down);
        if (!tall) {
            // Halfway between the button's top and bottom edges: top 3 and height 22 give (3 + 3 +
            // 22) / 2 = 14, and the arrow is sampled two rows below, at 16.
            const int m = (other->Top + other->Top + other->Height) / 2;
            EXPECT_EQ(shot.At(shot.x + other->Left + other->Width - 10, shot.y + m + 2), skin.PageBarText);
        }
        // Closed before the next round, whose Make overwrites frame_ and sets the page side again.
        CloseTestFrame(frame_, true);
        SetPageSide(nullptr);
    }
}
