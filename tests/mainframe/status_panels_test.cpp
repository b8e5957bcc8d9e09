// The status bar's panels: the quote rows' figures and magnitudes, the rows and ticker items a double click picks,
// the indicator's marks and the ticker's scrolling, painted into memory, and the ticker's double click on the
// frame.
#include "mainframe/status_panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "controls/owner_draw_panel.h"
#include "core/common_calculator.h"
#include "info/news_index.h"
#include "mainframe/shell_state.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "tests/shared/table_fixture.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "win32/wingdi.h"

namespace {

// The ground every surface starts with; a pixel that still has this value has not been painted.
constexpr COLORREF kWhite = 0xFFFFFF;
// The five values differ from one another and from white, so a pixel's colour tells which of them
// was painted there. A COLORREF keeps red in its low byte, which makes 0x0000F0 red, 0x00F000
// green and 0x00F0F0 yellow.
const StatusColours kColours{0x00FFFF, 0x101010, 0x0000F0, 0x00F000, 0x00F0F0};

// A white 24-bit memory surface.
class Surface {
  public:
    // The screen's device context serves only as the model for the memory one and goes back at
    // once. The positive biHeight stores the rows bottom-up, but drawing and GetPixel still count
    // y from the top.
    Surface(int w, int h) : width(w), height(h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // A new memory context holds a one-pixel bitmap of its own; it is kept here because the
        // destructor has to select it back.
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(kWhite);
        // A new DIB section is all zero, that is black, so the white ground has to be painted.
        FillRect(dc, &r, white);
        DeleteObject(white);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a context, so
    // the old one goes back in first.
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Counts over the full height and the columns from x0 up to but not including x1. Only exact
    // matches count, so blended edges of smoothed text are left out; the tests therefore ask for
    // more than 0 painted pixels and never for a set number.
    int Count(COLORREF colour, int x0, int x1) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) n += GetPixel(dc, x, y) == colour;
        return n;
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// A name record with everything zero except the two fields the figures are scaled by.
NAMEITEM Item(uint32_t divisor, uint16_t volumeUnit) {
    NAMEITEM item;
    memset(&item, 0, sizeof item);
    item.divisor = divisor;
    item.volumeUnit = volumeUnit;
    return item;
}

// A quote with everything but the last price zero, so a test sets just the figures it reads.
QuoteRecord Quote(int32_t last) {
    QuoteRecord q;
    memset(&q, 0, sizeof q);
    q.last = last;
    return q;
}

// A ticker list of titles with the given widths, freed with the test.
class Ticker {
  public:
    // Appends through a pointer to the link to be filled next, which keeps the titles in the order
    // of the widths and needs no special case for the first one.
    explicit Ticker(std::vector<int> widths) {
        TickerItem** tail = &head;
        for (int w : widths) {
            // The 8 extra bytes hold the title, "news" and its terminator taking 5 of them. calloc
            // also leaves next null, which ends the list at the last item.
            auto* item = static_cast<TickerItem*>(calloc(1, sizeof(TickerItem) + 8));
            // The width is set by hand and not measured from the title, so the hit tests can count
            // on round numbers.
            item->width = w;
            strcpy(item->title, "news");
            *tail = item;
            tail = &item->next;
        }
    }
    ~Ticker() {
        while (head) {
            // The link is read before the item that holds it is freed.
            TickerItem* next = head->next;
            free(head);
            head = next;
        }
    }
    // Walks i links from the head and returns null when the list ends sooner.
    const TickerItem* At(int i) const {
        const TickerItem* item = head;
        while (i-- > 0 && item) item = item->next;
        return item;
    }
    TickerItem* head = nullptr;
};

}  // namespace

// The unit changes at 10000 (万), at 100 million (亿) and at 1e12 (万亿), with two decimals from the
// first unit on. For example, 123456789 / 1e8 is 1.2346 and shows as 1.23亿, while 9999 stays a
// plain whole number. The negative values pick their unit without regard to the sign.
TEST(StatusMagnitude, FormatsByTheAbsoluteValue) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0, "0"},
                                           {9999, "9999"},
                                           {10000, "1.00万"},
                                           {-25000, "-2.50万"},
                                           {123456789, "1.23亿"},
                                           {1e12, "1.00万亿"},
                                           {-3.5e12, "-3.50万亿"}})
        EXPECT_EQ(FormatStatusMagnitude(c.value), c.text) << c.value;
}

// Prices are integers scaled by the divisor: 3100500 / 1000 gives 3100.50, and less the base of
// 3000.00 it gives +100.50. Text and colour follow separate rules. An invalid last price shows as
// 0.00 with no change, yet is green against a base of 3000000 because 0 lies below it. With a base
// of 0 the change stays +0.00, yet a price of 1.50 is red.
TEST(StatusStock, PriceChangeAndColourAgainstTheBase) {
    struct Case {
        int32_t last, base;
        const char *price, *change;
        COLORREF colour;
    };
    const NAMEITEM item = Item(1000, 1);
    for (const Case& c : std::vector<Case>{{3100500, 3000000, "3100.50", "+100.50", kColours.red},
                                           {2999000, 3000000, "2999.00", "-1.00", kColours.green},
                                           {3000000, 3000000, "3000.00", "+0.00", kColours.text},
                                           {InvalidQuoteValue, 3000000, "0.00", "+0.00", kColours.green},
                                           {InvalidQuoteValue, 0, "0.00", "+0.00", kColours.text},
                                           {1500, 0, "1.50", "+0.00", kColours.red}}) {
        const StatusStockTexts t = ComposeStatusStock(item, Quote(c.last), c.base, kColumnAmount, kColours);
        EXPECT_EQ(t.price, c.price) << c.last;
        EXPECT_EQ(t.change, c.change) << c.last;
        EXPECT_EQ(t.colour, c.colour) << c.last;
    }
}

TEST(StatusStock, ThirdFigureByColumnWithAZeroVolumeUnitCountingAsOne) {
    QuoteRecord q = Quote(1000);
    q.totalVolume = 250000;
    q.openInterest = 9999;
    q.amount = 123456789;
    // The volume is divided by the volume unit before it is shortened: 250000 / 100 is 2500, below
    // the 万 limit. With a unit of 0 the whole 250000 remains and becomes 25.00万.
    EXPECT_EQ(ComposeStatusStock(Item(1000, 100), q, 1000, kColumnVolume, kColours).third, "2500");
    EXPECT_EQ(ComposeStatusStock(Item(1000, 0), q, 1000, kColumnVolume, kColours).third, "25.00万");
    EXPECT_EQ(ComposeStatusStock(Item(1000, 1), q, 1000, kColumnOpenInterest, kColours).third, "9999");
    EXPECT_EQ(ComposeStatusStock(Item(1000, 1), q, 1000, kColumnAmount, kColours).third, "1.23亿");
    // A divisor of 0 reads as 1000.
    EXPECT_EQ(ComposeStatusStock(Item(0, 1), q, 1000, kColumnAmount, kColours).price, "1.00");
}

// The pairs sit on both sides of each limit: 220 and 448 are the first x of rows 1 and 2.
// Everything from 448 on counts as row 2, with no upper end at 700.
TEST(StatusRows, DoubleClickPicksTheRowByX) {
    for (auto [x, row] : std::vector<std::pair<int, int>>{{0, 0}, {219, 0}, {220, 1}, {447, 1}, {448, 2}, {700, 2}})
        EXPECT_EQ(StatusRowAt(x), row) << x;
}

// A title starts at width - offset plus the widths and 30-pixel gaps before it, and its hit range
// reaches 15 pixels beyond both ends.
TEST(TickerHit, GapsBelongHalfToEachNeighbour) {
    Ticker ticker({100, 50});
    const int width = 400;
    // Offset 0: the first title starts at the right edge; 15 pixels left of it still hit it.
    EXPECT_EQ(TickerItemAt(ticker.head, 0, width, 385), ticker.At(0));
    // 384 is 16 pixels left of the title's start at 400, one more than the half gap allows.
    EXPECT_EQ(TickerItemAt(ticker.head, 0, width, 384), nullptr);
    // Scrolled by 400: the first title spans x 0..99, the gap 100..129, the second 130..179.
    EXPECT_EQ(TickerItemAt(ticker.head, 400, width, 114), ticker.At(0));
    // The gap 100..129 splits after 114: 115 is the first x that belongs to the second title.
    EXPECT_EQ(TickerItemAt(ticker.head, 400, width, 115), ticker.At(1));
    EXPECT_EQ(TickerItemAt(ticker.head, 400, width, 194), ticker.At(1));
    // The second title ends at 179 and its half gap at 194, so 195 hits nothing.
    EXPECT_EQ(TickerItemAt(ticker.head, 400, width, 195), nullptr);
    EXPECT_EQ(TickerItemAt(nullptr, 0, width, 399), nullptr);
}

// With offset 60 on a 200-pixel strip the title starts at 200 - 60 = 140, so its text must lie
// wholly in 140..199. Both paints can share one surface because the first must leave no text on
// it.
TEST(TickerPaint, FirstTitleEntersAtTheRightEdge) {
    Ticker ticker({60});
    Surface s(200, 20);
    PaintTicker(s.dc, RECT{0, 0, 200, 20}, ticker.head, 0, nullptr, 0, kColours.text);
    EXPECT_EQ(s.Count(kColours.text, 0, 200), 0) << "offset 0 keeps the title just outside";
    PaintTicker(s.dc, RECT{0, 0, 200, 20}, ticker.head, 60, nullptr, 0, kColours.text);
    EXPECT_GT(s.Count(kColours.text, 140, 200), 0);
    EXPECT_EQ(s.Count(kColours.text, 0, 140), 0);
}

TEST(Indicator, AntennaAndStateMarkByTag) {
    // With an empty title the marks start at x 21, y 0.
    struct Case {
        int32_t tag;
        int x, y;
        COLORREF colour;
    };
    // The coloured points must be covered by the tag's own mark. The white ones must stay bare,
    // which shows that the mark of another tag is not drawn as well: (33,6) is painted for tag 0
    // and must stay white for tag 1.
    for (const Case& c : std::vector<Case>{{1, 21, 1, kColours.text},
                                           {1, 40, 2, kColours.text},
                                           {1, 41, 12, kColours.text},
                                           {1, 40, 13, kWhite},
                                           {1, 33, 6, kWhite},
                                           {0, 33, 6, kColours.text},
                                           {0, 38, 11, kColours.text},
                                           {0, 40, 2, kWhite},
                                           {-1, 21, 1, kColours.red},
                                           {-1, 34, 8, kColours.red},
                                           {-1, 31, 10, kWhite},
                                           {-1, 40, 2, kWhite}}) {
        // Each case gets a fresh surface, since marks left by an earlier tag would spoil the white
        // points.
        Surface s(80, 20);
        PaintIndicator(s.dc, RECT{0, 0, 80, 20}, "", c.tag, kColours, nullptr, 0);
        EXPECT_EQ(GetPixel(s.dc, c.x, c.y), c.colour) << "tag " << c.tag << " at " << c.x << "," << c.y;
    }
}

// Tag 0 must leave the title without red, while tag 2 must show red beside the text colour. Which
// letter is red is left open.
TEST(Indicator, OneRedLetterRunsAlongTheTitle) {
    Surface offline(120, 20), online(120, 20);
    PaintIndicator(offline.dc, RECT{0, 0, 120, 20}, "vexa", 0, kColours, nullptr, 0);
    PaintIndicator(online.dc, RECT{0, 0, 120, 20}, "vexa", 2, kColours, nullptr, 0);
    EXPECT_EQ(offline.Count(kColours.red, 0, 120), 0);
    EXPECT_GT(online.Count(kColours.red, 0, 120), 0);
    EXPECT_GT(online.Count(kColours.text, 0, 120), 0);
}

// Puts a market with the single contract IF2406 behind quote row 0, so the drawing tests change
// real market records and see the result in the row.
class StatusRowsOnMarket : public testing::Test {
  protected:
    StatusRowsOnMarket() : tree_({vxtest::MarketSetup{}}) { tree_.NameTable("mkt", {{"IF2406", "沪深2406", 0}}); }
    void SetUp() override {
        // This stands in SetUp and not in the constructor because ASSERT returns from the
        // function, which a constructor does not allow.
        ASSERT_TRUE(tree_.Init());
        rows_ = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
        rows_->Init(nullptr);
        rows_->SetRow(0, "沪,1000,IF2406,2");
    }
    // The body runs before the members are destroyed, so the data centre goes while the market
    // tree still exists.
    ~StatusRowsOnMarket() override { DataCenter::FreeInstance(); }
    // Hands out the record itself, not a copy, so that what a test writes is there for the next
    // draw.
    QuoteRecord& Quote0() { return GetMarket(0)->quotes[0]; }

    vxtest::MarketTree tree_;
    SBStockDataCenter* rows_ = nullptr;
};

TEST_F(StatusRowsOnMarket, RowDrawsItsFiguresAndSeparator) {
    // Both reference prices get the same value, so the base is 3000000 whichever of them the row
    // uses.
    Quote0().prevClose = 3000000;
    Quote0().prevSettlement = 3000000;
    Quote0().last = 3100000;
    Surface s(700, 20);
    DrawStatusStock(s.dc, 0, 20, kColours);
    EXPECT_GT(s.Count(kColours.red, 9, 150), 0) << "a price above the base is red";
    // Red must stay left of x 150, where the third figure's yellow takes over.
    EXPECT_EQ(s.Count(kColours.red, 150, 700), 0);
    EXPECT_GT(s.Count(kColours.yellow, 150, 220), 0);
    EXPECT_EQ(GetPixel(s.dc, 227, 10), kColours.col);
    EXPECT_EQ(s.Count(kColours.text, 228, 700), 0) << "rows 1 and 2 have no contract and draw nothing";
}

// The row of 沪深300 is labelled "300": its label and a five-figure price stay apart by a blank at least.
TEST_F(StatusRowsOnMarket, ALongLabelAndItsPriceStayApart) {
    rows_->SetRow(0, "300,1000,IF2406,2");
    // Mirrors the rule that a divisor of 0 reads as 1000, so the prices below come out the same
    // either way.
    const uint32_t divisor = GetMarket(0)->nameTable[0].divisor ? GetMarket(0)->nameTable[0].divisor : 1000;
    Quote0().prevClose = Quote0().prevSettlement = int32_t(10000 * divisor);
    // With a divisor of 1000 this is 10500250, or 10500.25: five figures before the point, and
    // above the base so that the price is red.
    Quote0().last = int32_t(10500 * divisor + divisor / 4);
    Surface s(300, 20);
    DrawStatusStock(s.dc, 0, 20, kColours);
    // The label is found by the text colour and the price by red. Scanning the columns from left
    // to right leaves labelEnd at the last label column and priceStart at the first price column.
    int labelEnd = -1, priceStart = -1;
    for (int x = 0; x < 150; ++x)
        for (int y = 0; y < 20; ++y) {
            if (GetPixel(s.dc, x, y) == kColours.text) labelEnd = x;
            if (GetPixel(s.dc, x, y) == kColours.red && priceStart < 0) priceStart = x;
        }
    ASSERT_GT(labelEnd, 0);
    ASSERT_GT(priceStart, 0);
    // Both ends are painted columns, so a difference of 4 means three bare columns between them.
    // Overlapping texts give a negative difference and fail too.
    EXPECT_GE(priceStart - labelEnd, 4) << "the label runs into the price";
}

TEST_F(StatusRowsOnMarket, InstrumentOutsideTheQuotesDrawsOnlyTheLabel) {
    // With a count of 0 the row's instrument 0 lies outside the quotes, although its name is still
    // in the table.
    GetMarket(0)->instrumentCount = 0;
    Surface s(300, 20);
    DrawStatusStock(s.dc, 0, 20, kColours);
    EXPECT_EQ(GetPixel(s.dc, 227, 10), kWhite);
    EXPECT_EQ(s.Count(kColours.yellow, 0, 300), 0);
    // Puts the count back before the fixture is torn down; the checks above are EXPECTs, so this
    // line is reached even when they fail.
    GetMarket(0)->instrumentCount = 1;
}

using StatusOnFrame = paneltest::FrameWithPanels;

TEST_F(StatusOnFrame, TickerDoubleClickNeedsANewsSourceAndFindsTheFlashedItem) {
    // Web news is switched on with an empty address, the state in which a double click must open
    // nothing.
    tree_.WriteFile("VexaUser/Setting.ini", "[News]\nWebNews=1\nURL=\n");
    Make();
    // Wide enough that the ticker keeps a stretch between the quote rows and the indicator.
    frame_->WindowState = wsNormal;
    frame_->SetBounds(0, 0, 1280, 800);
    frame_->Show();
    HWND ticker = frame_->Panel1->Handle;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(ticker) != FALSE; }));
    NewsIndexRecord flash{};
    // The class sits above the lowest bit, so 3 * 2 stands for class 3; the check at the end
    // shifts it back.
    flash.typeWord = 3 * 2;
    // Two numbers share the word: 261230 fits in the low 20 bits, which hold up to 1048575, and
    // 930 goes above them.
    flash.timeWord = 261230u | (930u << 20);
    flash.newsId = 77;
    snprintf(flash.title, sizeof flash.title, "%s", "原油快讯");
    // SendMessage returns only after the frame has handled the message, so a record on the stack
    // is enough.
    SendMessageA(frame_->GetHandle(), WM_NEWS_FLASH, 0, LPARAM(&flash));
    ASSERT_NE(frame_->News, nullptr);
    EXPECT_EQ(frame_->News->Count(), 1);
    EXPECT_TRUE(frame_->News->dirty);
    // The item's start a little left of the click, wherever the ticker has scrolled it from.
    frame_->Shell->TickerOffset = frame_->Panel1->Width + 15;
    vxtest::DoubleClick(ticker, 5, 5);
    // Handles whatever the click has posted before the test claims that nothing was opened.
    vxtest::Drain(ticker);
    EXPECT_TRUE(page_.records.empty()) << "web news on without an address: nothing";
    // The file changes while the frame is running, so the next double click has to go by the new
    // address without a new frame.
    tree_.WriteFile("VexaUser/Setting.ini", "[News]\nWebNews=1\nURL=http://127.0.0.1/news\n");
    // Set again because the ticker may have scrolled since the first click.
    frame_->Shell->TickerOffset = frame_->Panel1->Width + 15;
    vxtest::DoubleClick(ticker, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page_.records.size() == 1; }));
    EXPECT_EQ(page_.records[0].kind, ViewKind::News);
    uint32_t newsClass = 0, newsId = 0;
    ASSERT_TRUE(frame_->FindNewsByTitle("原油快讯", newsClass, newsId));
    EXPECT_EQ(newsClass >> 1, 3u);
    EXPECT_EQ(newsId, 77u);
}

// The panels must join without gap or overlap: Panel2, Panel1, Panel3 when visible, Panel5,
// Panel6. Panel1 has no fixed width here and takes what the others leave.
TEST_F(StatusOnFrame, PanelsRunFromTheQuoteRowsToTheClockAtTheRightEdge) {
    Make();
    frame_->WindowState = wsNormal;
    frame_->SetBounds(0, 0, 1280, 800);
    const int width = frame_->StatusBar->Width;
    // The first x past a control, which equals the Left of a neighbour that touches it.
    auto right = [](TControl* c) { return c->Left + c->Width; };
    EXPECT_EQ(frame_->Panel2->Left, 0);
    EXPECT_EQ(frame_->Panel2->Width, 686);
    EXPECT_EQ(frame_->Panel1->Left, right(frame_->Panel2));
    EXPECT_EQ(right(frame_->Panel6), width);
    EXPECT_EQ(right(frame_->Panel5), frame_->Panel6->Left);
    EXPECT_EQ(right(frame_->Panel1), frame_->Panel5->Left) << "the hidden page name takes no room";
    // Showing the page name must lay the bar out again at once: it takes its place before Panel5,
    // and Panel1 gives up the room.
    frame_->Panel3->Visible = true;
    EXPECT_EQ(right(frame_->Panel3), frame_->Panel5->Left);
    EXPECT_EQ(right(frame_->Panel1), frame_->Panel3->Left);
}

TEST_F(StatusOnFrame, PageNameRightClickOpensThePageListBesideItAndNotTheBarsMenu) {
    side_.pages = {{"我的一", "..\\user\\p1.ppg"}};
    Make();
    frame_->WindowState = wsNormal;
    frame_->SetBounds(0, 0, 1280, 800);
    frame_->Panel3->Visible = true;
    frame_->Show();
    HWND name = frame_->Panel3->Handle;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(name) != FALSE; }));
    vxtest::PopupMenus menus;
    // The choice is arranged before the click because a popup menu normally holds its caller until
    // something is picked.
    menus.Choose(0);
    vxtest::Click(name, 5, 5, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !menus.Shown().empty(); }));
    // Gives a second menu the chance to appear before the menus are counted.
    vxtest::Drain(name);
    ASSERT_EQ(menus.Shown().size(), 1u) << "the status bar's own menu stays shut";
    EXPECT_EQ(menus.Shown()[0].menu, frame_->PopupMenu2->GetHandle());
    // One pixel right of the panel's edge and level with its top, turned into screen coordinates,
    // in which the menu's position is recorded.
    POINT beside{frame_->Panel3->Width + 1, 0};
    ClientToScreen(name, &beside);
    EXPECT_EQ(menus.Shown()[0].x, beside.x);
    EXPECT_EQ(menus.Shown()[0].y, beside.y);
}
