// Paper trading end to end: the program as its own process against the quote simulator and the paper broker laid in
// its program folder, driven by keys and clicks through the display server. The broker's books and journal are read
// through its control port; the screen is read by regions (rows by their alternating colours, a changed region).
#ifdef VX_FIRST_SCREEN_TESTS

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screen_session.h"
#include "tests/trading/control_port.h"
#include "tools/marketgen/quote_book.h"
#include "win32/profile.h"

namespace {

using namespace screen;

struct Rect {
    int left, top, right, bottom;
};

// The trading area's login page below the board (1920×1080, default skin).
constexpr int kAccountX = 935, kAccountY = 883;
constexpr int kPasswordX = 935, kPasswordY = 914;
constexpr int kSecurityTypeX = 926, kSecondY = 943;  // the arrow of 安全方式
constexpr int kSecondX = 980;
constexpr int kLoginX = 920, kLoginY = 983;
// The notice and statement pages' 确认 (认可 on a notice) below their text.
constexpr int kConfirmX = 924, kConfirmY = 1018;
// The text box of the login's notice and statement pages, inside its frame and left of its scroll bar.
constexpr int kPageTextLeft = 2, kPageTextTop = 842, kPageTextRight = 1890, kPageTextBottom = 1000;
// Panel A on the trading pages.
constexpr int kContractX = 170, kContractY = 852;
constexpr int kVolumeX = 192, kPriceX = 382, kVolumeY = 879;
constexpr int kBuyX = 230, kSellX = 320, kSendY = 945;
constexpr int kQueryX = 390, kQueryY = 852;
constexpr int kOffsetX = 322;  // the offset box, in the contract's row
// Panel A's message line, which 查可开数量 fills.
constexpr Rect kFundsLine{124, 896, 448, 911};

// The trading tree's lines at the area's left.
constexpr int kTreeX = 45, kTreeTradeY = 848, kTreeOrdersY = 865, kTreeTradesY = 882;
// The statistics report's 生成报告 and 关闭 inside its window.
constexpr int kReportButtonX = 660, kReportCloseX = 768, kReportButtonY = 37;
// Its range, on the same line: the radio button 从 and the edits of the first and the last day.
constexpr int kReportFromX = 270, kReportFirstDayX = 340, kReportLastDayX = 488;
// The order page's lists, below their headers: positions over orders.
constexpr Rect kPositionRows{460, 885, 1880, 940};
constexpr Rect kOrderRows{460, 999, 1880, 1057};
// The order list's filter tabs at its left: 全部 and 可撤.
constexpr int kAllOrdersX = 428, kAllOrdersY = 974;
// The float button in the title strip at the area's right, docked; floating, from the title band's right and top.
constexpr int kFloatDockedX = 1909, kFloatDockedY = 869;
constexpr int kFloatFromRight = 12, kFloatBelowTop = 70;
// The position list's 止损/数量 column; in the stop dialog (from its window's corner) the first row's 止损价 cell,
// 保存 and 取消.
constexpr int kStopColumnX = 820;
constexpr int kStopCellX = 200, kStopCellY = 80;
constexpr int kSaveX = 303, kCancelX = 384, kAnswerY = 352;
// Across the area right of panel A, where pages 13 and 14 show one list under its header.
constexpr Rect kPageList{500, 855, 1880, 1055};

// A list's rows as the screen shows them: each row filled white or RGB(245,245,245) in turn, a row holding text.
int ListRows(const Grab& g, const Rect& r) {
    constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0xF5F5F5;
    int rows = 0, kind = 0;
    bool ink = false;
    for (int y = r.top; y < r.bottom; ++y) {
        const int white = g.Count(kWhite, r.left, y, r.right, y + 1), grey = g.Count(kGrey, r.left, y, r.right, y + 1);
        const int half = (r.right - r.left) / 2;
        const int line = white > half ? 1 : grey > half ? 2 : 0;
        if (line != kind) {
            rows += ink;
            kind = line;
            ink = false;
        }
        if (line && white + grey < r.right - r.left) ink = true;
    }
    return rows + ink;
}

// The login pages' text box is up: white nearly all over, where the login page shows its face and its form.
bool PageTextBoxShown(const Grab& g) {
    const int area = (kPageTextRight - kPageTextLeft) * (kPageTextBottom - kPageTextTop);
    return g.Count(0xFFFFFF, kPageTextLeft, kPageTextTop, kPageTextRight, kPageTextBottom) > area * 85 / 100;
}

// The text painted in the login pages' text box: its dark pixels. None while a page is shown before its text is
// laid out and painted.
int PageInk(const Grab& g) {
    int ink = 0;
    for (int y = kPageTextTop; y < kPageTextBottom; ++y)
        for (int x = kPageTextLeft; x < kPageTextRight; ++x)
            if (const uint32_t c = g.At(x, y); (c & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c >> 16) < 0x60) ++ink;
    return ink;
}

// The broker's books as its control port reads them out, a line a record.
struct Books {
    double balance = 0, margin = 0, fees = 0, available = 0, held = 0;  // held: what is held at the last price
    std::vector<std::vector<std::string>> orders, trades, positions;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '|');) out.push_back(f);
    return out;
}

Books ParseBooks(const std::string& text) {
    Books b;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        if (f[0] == "funds" && f.size() == 6) {
            b.balance = atof(f[1].c_str());
            b.margin = atof(f[2].c_str());
            b.fees = atof(f[3].c_str());
            b.available = atof(f[4].c_str());
            b.held = atof(f[5].c_str());
        }
        if (f[0] == "order") b.orders.push_back(f);
        if (f[0] == "trade") b.trades.push_back(f);
        if (f[0] == "position") b.positions.push_back(f);
    }
    return b;
}

// The journal's lines that begin with the call's name.
std::vector<std::string> Calls(const std::string& journal, const std::string& call) {
    std::vector<std::string> out;
    std::istringstream in(journal);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(call + "|", 0) == 0 || line == call) out.push_back(line);
    return out;
}

// The floating area's title band, filled RGB(0,72,241), found by its rows, and its text's red and white pixels.
struct Title {
    Rect band{0, 0, 0, 0};
    int red = 0, white = 0;
    bool Found() const { return band.bottom > band.top; }
};

Title ReadTitle(const Grab& g) {
    constexpr uint32_t kBand = 0xF14800;
    Title t;
    int top = -1, bottom = -1;
    // The band's rows run together below the frame; the frame's last line at the area's bottom is left out.
    for (int y = 0; y < g.height && (top < 0 || bottom == y); ++y)
        if (g.Count(kBand, 0, y, g.width, y + 1) > 300) {
            if (top < 0) top = y;
            bottom = y + 1;
        }
    if (top < 0) return t;
    int left = g.width, right = 0;
    for (int x = 0; x < g.width; ++x)
        if (g.At(x, top + 1) == kBand) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    t.band = {left, top, right, bottom};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t c = g.At(x, y);
            const int r = int(c & 0xFF), gr = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
            t.red += r > 200 && gr < 80 && b < 80;
            t.white += r > 230 && gr > 230 && b > 230;
        }
    return t;
}

// Panel A's contract box and 买入 in the floating area, from its title band's left and top.
constexpr Rect kFloatingContractBox{9, 51, 83, 67};
constexpr Rect kFloatingBuyButton{62, 120, 138, 178};

// The share of a rectangle's pixels that are light (each channel above 200), in percent: a box or button face drawn,
// not the dark board that lies under the floating area.
int LightShare(const Grab& g, const Rect& r) {
    int light = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = g.At(x, y);
            light += (c & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c >> 16 & 0xFF) > 200;
        }
    return light * 100 / std::max(1, (r.right - r.left) * (r.bottom - r.top));
}

Rect Within(const Title& t, const Rect& r) {
    return {t.band.left + r.left, t.band.top + r.top, t.band.left + r.right, t.band.top + r.bottom};
}

class PaperTradingScreen : public ScreenSession {
  protected:
    void SetUp() override {
        ScreenSession::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LayPaperAccount());
        // The broker's notice file of the shipped settings, agreed to at every login, is left out: the screens here
        // are the trading pages'; the notice pages are driven by the in-process screen tests.
        std::filesystem::remove(tree_.Cfg() + "/brokernote.txt");
    }
    // The program started and logged in, the trading area shown and its login typed, the broker's time of day held
    // at clock (HHMMSS) on the trading pages; grabs named from prefix.
    void StartAndTradeAt(const std::string& prefix, const std::string& clock) {
        ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame_));
        Grab area;
        ASSERT_TRUE(GrabUntil(
            prefix + "_area", area,
            [](const Grab& g) { return g.Count(0xD8E9EC, 0, 810, g.width, 1040) > g.width * 20; }, 60))
            << "no trading area at start-up";
        ASSERT_NO_FATAL_FAILURE(TradingLogIn("135790"));
        ASSERT_EQ(port_.Send("clock " + clock), "ok");
        GrabUntil(
            prefix + "_page12", area, [](const Grab&) { return false; }, 3);
    }
    // Lots of cu2701 bought from panel A at the broker's ask; the books once they hold the trade and the position.
    void BuyCopperAtTheAsk(int lots, Books& books) {
        const std::string ask = Fields(port_.Send("quote cu2701"))[1];
        TypeContract("cu2701");
        ASSERT_NO_FATAL_FAILURE(SendFromPanelA(lots, ask, kBuyX));
        ASSERT_TRUE(
            WaitForBooks([](const Books& b) { return b.trades.size() == 1 && b.positions.size() == 1; }, books));
    }
    // Lots of a contract bought from panel A at the broker's ask; its price, once the books hold the trade.
    double BuyAtTheAsk(const std::string& code, int lots) {
        const std::string ask = Fields(port_.Send("quote " + code))[1];
        const size_t trades = ReadBooks().trades.size();
        TypeContract(code);
        SendFromPanelA(lots, ask, kBuyX);
        Books books;
        EXPECT_TRUE(WaitForBooks([&](const Books& b) { return b.trades.size() == trades + 1; }, books))
            << "no trade of " << code;
        return atof(ask.c_str());
    }
    // A contract typed into panel A's code box and taken with Enter.
    void TypeContract(const std::string& code) {
        Click(kContractX, kContractY);
        Key("ctrl+a");
        Type(code);
        Key("Return");
    }
    // Picks a line of a drop-down list opened by a click on its box.
    void Pick(int x, int y, int line, int lines) {
        Click(x, y);
        Window list;
        ASSERT_TRUE(WaitForPopup(frame_, 300, 300, list, 20, 40, 20)) << "no drop-down at " << x << "," << y;
        Click(list.x + list.width / 2, list.y + list.height * (2 * line + 1) / (2 * lines));
    }
    // Types into panel A's volume and price and sends with a click on 买入 or 卖出, confirmed in its box.
    void SendFromPanelA(int volume, const std::string& price, int buttonX) {
        Click(kVolumeX, kVolumeY);
        Key("ctrl+a");
        Type(std::to_string(volume));
        Click(kPriceX, kVolumeY);
        Key("ctrl+a");
        Type(price);
        const size_t before = Calls(Journal(), "OrderInsert").size();
        Click(buttonX, kSendY);
        ASSERT_TRUE(WaitForPopup(frame_, 800, 600, confirmation_, 30)) << "no confirmation box";
        Key("Return");
        ASSERT_TRUE(WaitForCall("OrderInsert", before + 1)) << Journal();
    }
    std::string Journal() { return port_.Send("journal"); }
    Books ReadBooks() { return ParseBooks(port_.Send("books")); }
    // Waits for the books to hold what is asked, within a bounded time; the last books read kept.
    bool WaitForBooks(const std::function<bool(const Books&)>& holds, Books& books, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            books = ReadBooks();
            if (holds(books)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    // Waits for the journal to hold a call, within a bounded time.
    bool WaitForCall(const std::string& call, size_t count = 1, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && ProgramRunning()) {
            if (Calls(Journal(), call).size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The trading login by keys and clicks: account, password, the dynamic-password type and a password of it,
    // then 登录 and the notice agreed to.
    void TradingLogIn(const std::string& dynamicPassword) {
        Click(kAccountX, kAccountY);
        Shell("xdotool key End key --repeat 20 BackSpace");
        Type(tradeAccount_);
        Click(kPasswordX, kPasswordY);
        Type(tradePassword_);
        // 动态密码, the second line of the box's drop-down.
        Click(kSecurityTypeX, kSecondY);
        Window list;
        ASSERT_TRUE(WaitForPopup(frame_, 300, 200, list, 20, 40, 20)) << "no drop-down under 安全方式";
        Click(list.x + list.width / 2, list.y + list.height * 3 / 4);
        ASSERT_NO_FATAL_FAILURE(LogInWith(dynamicPassword));
    }
    // A dynamic password typed, 登录, and the broker's notice agreed to with 确认: only then come the contracts and
    // the account's lists. The paper broker's login says the day's statement is confirmed already.
    // The journal as it stood before, when the broker's session is closed and its control port with it.
    void LogInWith(const std::string& dynamicPassword, std::string journal = {}) {
        Click(kSecondX, kSecondY);
        Type(dynamicPassword);
        Grab login;
        ASSERT_TRUE(login.Load(GrabScreen("pt_login_typed")));
        if (journal.empty()) journal = Journal();
        const size_t notices = Calls(journal, "QueryBrokerNotice").size(),
                     contracts = Calls(journal, "QueryContract").size(),
                     details = Calls(journal, "QueryInvestorPositionDetail").size(),
                     logins = Calls(journal, "TradeInitialize").size(), settled = Calls(journal, "Settle").size();
        // A page of the login's steps is up once its 确认 stands where the login page has none, its text box over
        // the login form, and its own text painted: text in the box, other than the page's before. A page shows a
        // moment before its text is laid out, and the statements' lines stand at the box's left: a page taken while
        // still empty, or compared with the last one in part of the box only, made the next page look like it.
        auto pageAfter = [&](const std::string& name, const Grab& before, Grab& shown) {
            ASSERT_TRUE(GrabUntil(
                name, shown,
                [&](const Grab& g) {
                    return g.Differing(login, kConfirmX - 30, kConfirmY - 8, kConfirmX + 30, kConfirmY + 8) > 50 &&
                           PageTextBoxShown(g) && PageInk(g) > 200 &&
                           g.Differing(before, kPageTextLeft, kPageTextTop, kPageTextRight, kPageTextBottom) > 50;
                },
                60))
                << "no " << name << " page with its 确认 and its text";
        };
        // A statement the broker settled after the last login waits in the book for its confirmation.
        const bool waiting = ReadPath(tree_.Program() + "/simtrader.acc").find("\tunconfirmed\t") != std::string::npos;
        Click(kLoginX, kLoginY);
        ASSERT_TRUE(WaitForCall("TradeInitialize", logins + 1)) << "the login did not reach the broker\n"
                                                                << ProgramLog();
        // A day the broker settles at the login comes with a page saying its statement waits, for its 确认; the
        // broker journals the settlement within the login's call.
        const bool statement = waiting || Calls(Journal(), "Settle").size() > settled;
        Grab shown = login;
        if (statement) {
            ASSERT_NO_FATAL_FAILURE(pageAfter("pt_statement", login, shown));
            Click(kConfirmX, kConfirmY);
        }
        ASSERT_TRUE(WaitForCall("QueryBrokerNotice", notices + 1)) << "the login did not reach the broker\n"
                                                                   << ProgramLog();
        Grab notice;
        ASSERT_NO_FATAL_FAILURE(pageAfter("pt_notice", shown, notice));
        EXPECT_EQ(Calls(Journal(), "QueryContract").size(), contracts)
            << "the contracts came before the notice was agreed to";
        Click(kConfirmX, kConfirmY);
        // The statement waiting for its confirmation is asked for after the notice and confirmed with 确认.
        if (statement) {
            ASSERT_TRUE(WaitForCall("QuerySettlementInfo", Calls(journal, "QuerySettlementInfo").size() + 1))
                << Journal();
            Grab asked;
            ASSERT_NO_FATAL_FAILURE(pageAfter("pt_statement_asked", notice, asked));
            Click(kConfirmX, kConfirmY);
        }
        ASSERT_TRUE(WaitForCall("QueryInvestorPositionDetail", details + 1))
            << "no lists after the notice; the journal:\n"
            << Journal();
    }

    // A box of the program other than the last confirmation, within a bounded time.
    bool WaitForAnotherBox(Window& box, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && ProgramRunning()) {
            for (const Window& w : VisibleWindows(program_))
                if (w.id != frame_.id && w.id != confirmation_.id && w.width <= 800 && w.height <= 600) {
                    box = w;
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The rows the screen shows: positions and orders on the order page, then today's orders (page 13) and trades
    // (page 14) from the tree, each waited for; back on the order page after.
    void ExpectRows(const std::string& name, int positions, int orders, int ordersPage, int trades) {
        Grab g;
        EXPECT_TRUE(GrabUntil(
            name + "_page12", g,
            [&](const Grab& s) { return ListRows(s, kPositionRows) == positions && ListRows(s, kOrderRows) == orders; },
            30))
            << "positions " << ListRows(g, kPositionRows) << ", orders " << ListRows(g, kOrderRows);
        // One header above the page's list.
        Click(kTreeX, kTreeOrdersY);
        EXPECT_TRUE(GrabUntil(
            name + "_page13", g, [&](const Grab& s) { return ListRows(s, kPageList) - 1 == ordersPage; }, 30))
            << "page 13 shows " << ListRows(g, kPageList) - 1;
        Click(kTreeX, kTreeTradesY);
        EXPECT_TRUE(GrabUntil(
            name + "_page14", g, [&](const Grab& s) { return ListRows(s, kPageList) - 1 == trades; }, 30))
            << "page 14 shows " << ListRows(g, kPageList) - 1;
        Click(kTreeX, kTreeTradeY);
        GrabUntil(
            name + "_back", g, [&](const Grab& s) { return ListRows(s, kPositionRows) == positions; }, 30);
    }

    tradingtest::ControlPort port_;
    Window frame_, confirmation_;
};

TEST_F(PaperTradingScreen, ALimitBuyByKeysAndClicksFillsAndTheListsMatchTheBooks) {
    Window& frame = frame_;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame));
    // The area shows at start-up; 交易 hides it and F12 brings it back on its login page.
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    Key("F12");
    Grab area;
    ASSERT_TRUE(GrabUntil(
        "pt_area_f12", area, [](const Grab& g) { return g.Count(0xD8E9EC, 0, 810, g.width, 1040) > g.width * 20; }, 30))
        << "F12 did not show the trading area";
    ASSERT_NO_FATAL_FAILURE(TradingLogIn("135790"));
    // Trading hours whatever the hour: the broker's day held at 10:00:00.
    ASSERT_EQ(port_.Send("clock 100000"), "ok");
    Grab pages;
    GrabUntil(
        "pt_page12", pages, [](const Grab&) { return false; }, 3);

    // A limit buy of 2 at the broker's ask, typed into panel A and sent with a click, confirmed.
    const std::string quote = port_.Send("quote cu2701");
    const std::vector<std::string> q = Fields(quote);
    ASSERT_EQ(q.size(), 4u) << quote;
    const std::string ask = q[1];
    TypeContract("cu2701");
    // The broker's pushes bent on the way: the accepted order's push delayed behind its fill.
    ASSERT_EQ(port_.Send("delay 400"), "ok");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(2, ask, kBuyX));
    Books bought;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.trades.size() == 1 && b.positions.size() == 1; }, bought));
    ASSERT_EQ(bought.orders.size(), 1u);
    EXPECT_EQ(bought.orders[0],
              (std::vector<std::string>{"order", "1", "cu2701", "0", "0", "1", ask, "2", "2", "0", "3"}));
    EXPECT_EQ(bought.trades[0][2], "1");
    EXPECT_EQ(bought.trades[0][3], "cu2701");
    EXPECT_EQ(bought.trades[0][7], ask);
    EXPECT_EQ(bought.trades[0][8], "2");
    EXPECT_EQ((std::vector<std::string>(bought.positions[0].begin(), bought.positions[0].end() - 1)),
              (std::vector<std::string>{"position", "cu2701", "2", "1", "2", "0"}));
    EXPECT_DOUBLE_EQ(bought.fees, 4);
    EXPECT_DOUBLE_EQ(bought.balance, 1000000 - 4);
    EXPECT_NEAR(bought.margin, atof(bought.positions[0][6].c_str()), 0.01);
    EXPECT_NEAR(bought.available, bought.balance + bought.held - bought.margin, 0.01);
    // The order list shows every order once 全部 is chosen.
    Click(kAllOrdersX, kAllOrdersY);
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pt_bought", 1, 1, 1, 1));
    // 查可开数量 asks the broker and redraws the funds line.
    Grab beforeQuery;
    beforeQuery.Load(GrabScreen("pt_before_query"));
    Click(kQueryX, kQueryY);
    ASSERT_TRUE(WaitForCall("QueryMaxOrderVolume"));
    EXPECT_TRUE(GrabUntil(
        "pt_query", pages,
        [&](const Grab& g) {
            return !g.SameAs(beforeQuery, kFundsLine.left, kFundsLine.top, kFundsLine.right, kFundsLine.bottom);
        },
        30))
        << "查可开数量 left the funds line as it was";

    // A sell of the same volume closing today's position at the bid empties it.
    const std::string bid = Fields(port_.Send("quote cu2701"))[0];
    ASSERT_NO_FATAL_FAILURE(Pick(kOffsetX, kContractY, 1, 3));
    // The first push twice, the next two swapped.
    ASSERT_EQ(port_.Send("duplicate"), "ok");
    ASSERT_EQ(port_.Send("reorder"), "ok");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(2, bid, kSellX));
    Books sold;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.trades.size() == 2; }, sold));
    EXPECT_EQ(Calls(Journal(), "OrderInsert").back(), "OrderInsert|cu2701|SHFE|" + bid + "|2|1|3|1|2");
    ASSERT_EQ(sold.positions.size(), 1u);
    EXPECT_EQ(sold.positions[0][4], "0");
    EXPECT_EQ(sold.positions[0][5], "0");
    EXPECT_NEAR(sold.margin, 0, 0.01);
    // Closing today's copper pays the fee twice.
    EXPECT_DOUBLE_EQ(sold.fees, 4 + 2 * 2 * 2);
    EXPECT_NEAR(sold.balance, 1000000 - sold.fees + (atof(bid.c_str()) - atof(ask.c_str())) * 2 * 5, 0.01);
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pt_sold", 0, 2, 2, 2));

    // A buy beyond the funds: accepted by the library, then refused in a box; no trade, nothing else moves.
    ASSERT_NO_FATAL_FAILURE(Pick(kOffsetX, kContractY, 0, 3));
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(60, ask, kBuyX));
    Window refusal;
    ASSERT_TRUE(WaitForAnotherBox(refusal)) << "no box for the refusal";
    GrabScreen("pt_refused_box");
    Key("Return");
    Books refused;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.orders.size() == 3; }, refused));
    EXPECT_EQ(refused.orders[2][9], "4");
    EXPECT_EQ(refused.orders[2][10], "4");
    EXPECT_EQ(refused.trades.size(), 2u);
    EXPECT_EQ(refused.positions, sold.positions);
    EXPECT_DOUBLE_EQ(refused.available, sold.available);
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pt_refused", 0, 3, 3, 2));

    // Each order reached the library once, as typed; the trade log holds the three sends and their results, and
    // neither holds a password.
    EXPECT_EQ(Calls(Journal(), "OrderInsert"),
              (std::vector<std::string>{"OrderInsert|cu2701|SHFE|" + ask + "|2|0|0|1|2",
                                        "OrderInsert|cu2701|SHFE|" + bid + "|2|1|3|1|2",
                                        "OrderInsert|cu2701|SHFE|" + ask + "|60|0|0|1|2"}));
    const std::string journal = Journal();
    EXPECT_EQ(journal.find(tradePassword_), std::string::npos);
    std::string log;
    for (const auto& f : std::filesystem::recursive_directory_iterator(tree_.User()))
        if (f.path().extension() == ".phl") log += ReadPath(f.path().string());
    size_t sends = 0, results = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        sends += line.find("|3011|cu2701|") != std::string::npos;
        results += line.find("|3012|0|") != std::string::npos;
    }
    EXPECT_EQ(sends, 3u) << log;
    EXPECT_EQ(results, 3u) << log;
    EXPECT_EQ(log.find(tradePassword_), std::string::npos);
    EXPECT_EQ(log.find("135790"), std::string::npos);
}

// Orders priced above the day's limit are each accepted by the library and then refused in a box of their own,
// sent with a click and confirmed by Enter one after the other.
TEST_F(PaperTradingScreen, EveryOrderAboveTheLimitIsRefusedInABox) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("pb", "100000"));
    const std::vector<std::string> q = Fields(port_.Send("quote cu2701"));
    ASSERT_EQ(q.size(), 4u);
    const std::string above = std::to_string(int(atof(q[2].c_str()) + 0.5) + 100);
    TypeContract("cu2701");
    for (int n = 1; n <= 6; ++n) {
        ASSERT_NO_FATAL_FAILURE(SendFromPanelA(1, above, kBuyX));
        Window refusal;
        ASSERT_TRUE(WaitForAnotherBox(refusal)) << "no box for refusal " << n << "\n" << Journal();
        GrabScreen("pb_refused_" + std::to_string(n));
        Books books;
        ASSERT_TRUE(WaitForBooks([n](const Books& b) { return int(b.orders.size()) == n; }, books));
        EXPECT_EQ(books.orders.back()[9], "4") << "order " << n << " was not refused";
        Key("Return");
        ASSERT_TRUE(WindowGone(refusal.id)) << "Enter left refusal " << n << " open";
    }
}

// Enter in panel A's price moves to 买入, and Enter on the focused 买入 sends as its click does: the keys are the
// display server's, through the program's own key hook.
TEST_F(PaperTradingScreen, EnterOnTheFocusedBuyButtonSendsTheOrder) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("pe", "100000"));
    const std::string ask = Fields(port_.Send("quote cu2701"))[1];
    TypeContract("cu2701");
    Click(kVolumeX, kVolumeY);
    Key("ctrl+a");
    Type("1");
    Click(kPriceX, kVolumeY);
    Key("ctrl+a");
    Type(ask);
    Key("Return");
    GrabScreen("pe_buy_focused");
    Key("Return");
    ASSERT_TRUE(WaitForPopup(frame_, 800, 600, confirmation_, 30)) << "Enter on 买入 asked nothing";
    Key("Return");
    ASSERT_TRUE(WaitForCall("OrderInsert")) << Journal();
    EXPECT_EQ(Calls(Journal(), "OrderInsert"),
              (std::vector<std::string>{"OrderInsert|cu2701|SHFE|" + ask + "|1|0|0|1|2"}));
}

// The broker settles the book's last day when it logs in on a later one, and 交易统计 reports that day from the
// statement: the program's first run buys two lots, its book is left on an earlier trading day, and the second run
// finds the position carried and the day's start equity in the report.
TEST_F(PaperTradingScreen, TheDayTheBrokerSettledIsReportedByTradeStatistics) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("ps", "100000"));
    Grab area;
    Books bought;
    ASSERT_NO_FATAL_FAILURE(BuyCopperAtTheAsk(2, bought));
    ASSERT_TRUE(StopProgram());

    // The book's day moved back to the trading day before the session's (Wednesday's, the quotes' being Thursday's), as
    // if the run had been then: the report asks only for trading days before the quotes' trading day.
    const std::string accounts = tree_.Program() + "/simtrader.acc";
    std::string text = ReadPath(accounts);
    const std::string mark = "@" + tradeAccount_ + "\tday\t";
    const size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string past = "20261216";
    text.replace(at + mark.size(), 8, past);
    {
        std::ofstream out(accounts, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // The second run: the login settles that day, the position comes back as yesterday's.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame_));
    ASSERT_TRUE(GrabUntil(
        "ps_area2", area, [](const Grab& g) { return g.Count(0xD8E9EC, 0, 810, g.width, 1040) > g.width * 20; }, 60))
        << "no trading area at the second start";
    ASSERT_NO_FATAL_FAILURE(TradingLogIn("246802"));
    ASSERT_TRUE(WaitForCall("Settle|" + std::string(past))) << Journal();
    Books carried;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.positions.size() == 1; }, carried));
    EXPECT_EQ(carried.positions[0][4], "0") << "today's volume after the settlement";
    EXPECT_EQ(carried.positions[0][5], bought.positions[0][4]) << "the volume carried as yesterday's";

    // 交易统计 in the trading tree, then 生成报告 for that day typed as the range: its statement is asked for and
    // reported.
    const std::string report = tree_.User() + "/" + tradeAccount_ + "/toji.html";
    std::filesystem::remove(report);
    // The tree's last line, 交易统计: the lowest row of text at the area's left, once the tree shows its lines.
    int lastLine = 0;
    auto lowestText = [](const Grab& g) {
        int lowest = 0;
        for (int y = 800; y < g.height - 30; ++y) {
            // A row of text has a few dark pixels; a frame runs dark across.
            int dark = 0;
            for (int x = 20; x < 100; ++x)
                if (const uint32_t c = g.At(x, y); (c & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c >> 16) < 0x60)
                    ++dark;
            if (dark > 0 && dark < 40) lowest = y;
        }
        return lowest;
    };
    Grab tree;
    ASSERT_TRUE(GrabUntil(
        "ps_tree", tree, [&](const Grab& g) { return (lastLine = lowestText(g)) > 900; }, 30))
        << "no tree lines";
    Click(kTreeX, lastLine - 5);
    Window dialog;
    const bool opened = WaitForOther({frame_.id}, 800, 600, dialog);
    GrabScreen("ps_statistics");
    ASSERT_TRUE(opened) << "交易统计 opened no report dialog; clicked at " << lastLine - 5;
    Click(dialog.x + kReportFromX, dialog.y + kReportButtonY);
    for (const int x : {kReportFirstDayX, kReportLastDayX}) {
        Click(dialog.x + x, dialog.y + kReportButtonY);
        Shell("xdotool key End key --repeat 12 BackSpace");
        Type("2026-12-16");
    }
    GrabScreen("ps_range");
    Click(dialog.x + kReportButtonX, dialog.y + kReportButtonY);
    const bool asked = WaitForCall("QuerySettlementInfo|" + std::string(past));
    GrabScreen("ps_asked");
    ASSERT_TRUE(asked) << Journal();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(report)) << "no report";
    GrabScreen("ps_report");
    EXPECT_NE(ReadPath(report).find(">1000000.00</td>"), std::string::npos) << "the day's start equity";
    EXPECT_TRUE(std::filesystem::exists(tree_.User() + "/" + tradeAccount_ + "/settle/" + past));
    // Its own 关闭 closes it.
    Click(dialog.x + kReportCloseX, dialog.y + kReportButtonY);
    EXPECT_TRUE(WindowGone(dialog.id)) << "关闭 left the report open";
}

// A trader logged in across 18:00: the broker settles the day at the settlement price while the program runs (the
// working order ended, the position marked to the price and carried), and the next run's login shows that day's
// statement for its confirmation and finds the book as settled.
TEST_F(PaperTradingScreen, ASettlementWhileLoggedInIsShownAtTheLoginAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("pn", "100000"));
    // The book's day, as the login wrote it, held with the time of day.
    const std::string accounts = tree_.Program() + "/simtrader.acc", mark = "@" + tradeAccount_ + "\tday\t";
    const std::string text = ReadPath(accounts);
    ASSERT_NE(text.find(mark), std::string::npos) << text;
    const std::string day = text.substr(text.find(mark) + mark.size(), 8);
    ASSERT_EQ(port_.Send("clock " + day + "100000"), "ok");
    Books books;
    ASSERT_NO_FATAL_FAILURE(BuyCopperAtTheAsk(2, books));
    const double ask = atof(books.trades[0][7].c_str());
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(1, std::to_string(int(ask) - 500), kBuyX));
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.orders.size() == 2; }, books));
    const double settlement = atof(port_.Send("settlement cu2701").c_str());
    ASSERT_GT(settlement, 0);

    ASSERT_EQ(port_.Send("clock " + day + "180000"), "ok");
    ASSERT_TRUE(WaitForCall("Settle|" + day)) << Journal();
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.orders.empty() && b.positions.size() == 1; }, books))
        << port_.Send("books") << Journal();
    EXPECT_EQ(books.positions[0][4], "0");
    EXPECT_EQ(books.positions[0][5], "2");
    const double balance = 1000000 - 4 + (settlement - ask) * 5 * 2, margin = settlement * 5 * 2 * 0.1;
    EXPECT_NEAR(books.balance, balance, 0.005);
    EXPECT_NEAR(books.margin, margin, 0.005);
    EXPECT_NEAR(books.available, balance + books.held - margin, 0.005) << "margin still frozen for the ended order";
    GrabScreen("pn_settled");
    ASSERT_TRUE(StopProgram());
    ASSERT_NE(ReadPath(accounts).find("\tunconfirmed\t" + day), std::string::npos);

    // The next run: the login says the settled day's statement waits, and asks for it after the notice.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame_));
    Grab area;
    ASSERT_TRUE(GrabUntil(
        "pn_area2", area, [](const Grab& g) { return g.Count(0xD8E9EC, 0, 810, g.width, 1040) > g.width * 20; }, 60))
        << "no trading area at the second start";
    ASSERT_NO_FATAL_FAILURE(TradingLogIn("246802"));
    EXPECT_EQ(ReadPath(accounts).find("\tunconfirmed\t"), std::string::npos) << "shown once";
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.positions.size() == 1; }, books));
    EXPECT_EQ(books.positions[0][5], "2");
    EXPECT_NEAR(books.balance, balance, 0.005);
}

// An order refused at lunch is kept when the trader agrees, and goes out by itself when the broker's clock reaches
// the afternoon session and the broker tells SHFE open.
TEST_F(PaperTradingScreen, AnOrderKeptAtLunchGoesOutAtTheAfternoonOpen) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("pk", "113100"));
    const std::string ask = Fields(port_.Send("quote cu2701"))[1];
    TypeContract("cu2701");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(1, ask, kBuyX));
    // 未处于开盘状态, and the question whether to keep it for the open: Enter answers 是.
    Window question;
    ASSERT_TRUE(WaitForAnotherBox(question)) << "no box for the refusal at lunch";
    GrabScreen("pk_keep_question");
    Key("Return");
    Books books = ReadBooks();
    EXPECT_TRUE(books.orders.empty());
    ASSERT_EQ(port_.Send("clock 133000"), "ok");
    ASSERT_TRUE(WaitForCall("OrderInsert", 2)) << "the kept order did not go out at the open\n" << Journal();
    const std::string journal = Journal();
    EXPECT_NE(journal.find("ExchangeState|SHFE|open"), std::string::npos) << journal;
    EXPECT_EQ(Calls(journal, "OrderInsert").back(), "OrderInsert|cu2701|SHFE|" + ask + "|1|0|0|1|2");
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.orders.size() == 1; }, books));
    EXPECT_NE(books.orders[0][9], "4") << "the kept order was refused at the open";
}

// An order kept at lunch and cancelled from the order list by a double click stays cancelled over a restart: the
// next run's login and the afternoon open send nothing of it, and an order typed after the open is the one sent.
TEST_F(PaperTradingScreen, AKeptOrderCancelledFromTheListIsNotSentAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("pc", "113100"));
    const std::string ask = Fields(port_.Send("quote cu2701"))[1];
    TypeContract("cu2701");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(1, ask, kBuyX));
    Window question;
    ASSERT_TRUE(WaitForAnotherBox(question)) << "no box for the refusal at lunch";
    Key("Return");
    Click(kAllOrdersX, kAllOrdersY);
    Grab g;
    ASSERT_TRUE(GrabUntil(
        "pc_kept", g, [](const Grab& s) { return ListRows(s, kOrderRows) == 1; }, 30))
        << "the kept order is not listed: " << ListRows(g, kOrderRows);
    // The kept order's row double-clicked: cancelled at once, as the shipped settings ask no question.
    DoubleClick(kOrderRows.left + 200, kOrderRows.top + 8);
    EXPECT_TRUE(GrabUntil(
        "pc_cancelled", g, [](const Grab& s) { return ListRows(s, kOrderRows) == 0; }, 30))
        << "the cancelled order is still listed";
    std::string pending, log;
    for (const auto& f : std::filesystem::recursive_directory_iterator(tree_.User())) {
        if (f.path().filename() == "Pending.dat") pending = f.path().string();
        if (f.path().extension() == ".phl") log += ReadPath(f.path().string());
    }
    ASSERT_FALSE(pending.empty()) << "no file of kept orders";
    EXPECT_EQ(std::filesystem::file_size(pending), 6u) << "the cancelled order stayed in " << pending;
    EXPECT_NE(log.find("|3008|"), std::string::npos) << "no record of the cancel";
    ASSERT_TRUE(StopProgram());

    // The next run: logged in at lunch, then the afternoon open; only the order typed after the open goes out.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame_));
    Grab area;
    ASSERT_TRUE(GrabUntil(
        "pc_area_again", area, [](const Grab& s) { return s.Count(0xD8E9EC, 0, 810, s.width, 1040) > s.width * 20; },
        60))
        << "no trading area at the restart";
    ASSERT_NO_FATAL_FAILURE(TradingLogIn("246802"));
    ASSERT_EQ(port_.Send("clock 113100"), "ok");
    const std::vector<std::string> before = Calls(Journal(), "OrderInsert");
    // The afternoon: the broker's day moved on and SHFE told open at once (a first second seen after the restart
    // would only set the states).
    ASSERT_EQ(port_.Send("clock 133000"), "ok");
    ASSERT_EQ(port_.Send("exchange open 0"), "ok");
    const std::string ask2 = Fields(port_.Send("quote cu2701"))[1];
    TypeContract("cu2701");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(2, ask2, kBuyX));
    std::vector<std::string> after = Calls(Journal(), "OrderInsert");
    ASSERT_GE(after.size(), before.size());
    after.erase(after.begin(), after.begin() + std::ptrdiff_t(before.size()));
    EXPECT_EQ(after, (std::vector<std::string>{"OrderInsert|cu2701|SHFE|" + ask2 + "|2|0|0|1|2"}))
        << "the cancelled order went out again";
}

// A stop whose position the stop dialog is editing waits for the dialog: the feed's price goes through it while the
// trader edits the stop's price in place, and nothing is sent; 取消 lets the same price fire it.
TEST_F(PaperTradingScreen, AStopUnderEditInTheStopDialogDoesNotFireUntilTheDialogCloses) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("ps", "100000"));
    const marketgen::InstrumentDef* cu = sim_.Market().FindInstrument(2100, "cu2701");
    ASSERT_NE(cu, nullptr);
    const marketgen::VarietyDef& variety = sim_.Market().FindMarket(2100)->varieties[cu->variety];
    const int scale = variety.priceScale, tick = variety.tick / variety.priceScale;
    ASSERT_GT(tick, 0);
    // The feed's deals held at the broker's ask, one a second, so that nothing but the test moves the price.
    const int ask = int(atof(Fields(port_.Send("quote cu2701"))[1].c_str()) + 0.5);
    auto holdPrice = [&](int price) {
        std::vector<quotesim::PathPoint> deals;
        for (int second = 9 * 3600; second < 15 * 3600; ++second)
            deals.push_back(
                {uint32_t(second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60), int32_t(price * scale), 1});
        feed_->SetPricePath(2100, "cu2701", quotesim::PricePath(std::move(deals)));
    };
    holdPrice(ask);
    Books books;
    TypeContract("cu2701");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(2, std::to_string(ask), kBuyX));
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.trades.size() == 1 && b.positions.size() == 1; }, books));
    Grab g;
    ASSERT_TRUE(GrabUntil(
        "ps_bought", g, [](const Grab& s) { return ListRows(s, kPositionRows) == 1; }, 30))
        << "the position is not listed";

    // The 止损/数量 cell of the position's row clicked: the dialog, its one row standing for the two lots.
    Window dialog;
    auto openDialog = [&](const std::string& name) {
        Click(kStopColumnX, kPositionRows.top + 8);
        ASSERT_TRUE(WaitForPopup(frame_, 600, 500, dialog, 30, 400, 300)) << "no stop dialog";
        ASSERT_TRUE(WaitForFocus(dialog));
        GrabScreen(name);
    };
    // The stop's price typed into its cell of the dialog's row.
    // The keys wait until the cell's editor is up (its spin button painted beside the cell): typed while the click
    // is still queued, they go to the list.
    auto typeStop = [&](int price) {
        constexpr uint32_t kSpinButton = 0xFBCFB7;  // as the grab reads it: blue in the high byte
        const int left = dialog.x + kStopCellX, top = dialog.y + kStopCellY - 8;
        Click(dialog.x + kStopCellX, dialog.y + kStopCellY);
        Grab editing;
        ASSERT_TRUE(GrabUntil(
            "ps_cell_editing", editing,
            [&](const Grab& s) { return s.Count(kSpinButton, left, top, left + 60, top + 16) > 20; }, 30))
            << "the stop cell's editor did not open";
        Key("ctrl+a");
        Type(std::to_string(price));
        // The keys are in once the old price's selection is gone: under load they can lag behind the grab and the
        // price moves the test makes next.
        constexpr uint32_t kSelection = 0xC56A31;
        Grab typed;
        ASSERT_TRUE(GrabUntil(
            "ps_cell_typed", typed,
            [&](const Grab& s) { return s.Count(kSelection, left - 30, top, left + 12, top + 16) < 20; }, 30))
            << "the typed price did not reach the stop cell's editor";
    };
    ASSERT_NO_FATAL_FAILURE(openDialog("ps_dialog"));
    const int stop = ask - 30 * tick;
    ASSERT_NO_FATAL_FAILURE(typeStop(stop));
    GrabScreen("ps_stop_typed");
    Click(dialog.x + kSaveX, dialog.y + kAnswerY);
    ASSERT_TRUE(WindowGone(dialog.id)) << "保存 left the dialog open";

    // Open again on the same position, the stop's price being edited (to one the fall stays above, so leaving the
    // edit asks nothing): the feed's deals fall under the saved stop.
    ASSERT_NO_FATAL_FAILURE(openDialog("ps_dialog_again"));
    ASSERT_NO_FATAL_FAILURE(typeStop(stop - 10 * tick));
    Grab held;
    held.Load(GrabScreen("ps_held_under_the_dialog"));
    holdPrice(stop - 5 * tick);
    // The fall has reached the program: the position's floating profit moves in its row under the dialog; then
    // several more seconds of the feed's deals under the stop.
    ASSERT_TRUE(GrabUntil(
        "ps_fall_shown", g,
        [&](const Grab& s) {
            return !s.SameAs(held, kPositionRows.left, kPositionRows.top, kPositionRows.right, kPositionRows.top + 16);
        },
        60))
        << "the fall did not reach the position list";
    const uint64_t sent = feed_->RecordsSent();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (feed_->RecordsSent() < sent + 2000 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(feed_->RecordsSent(), sent + 2000) << "the feed stalled";
    GrabScreen("ps_fallen_under_the_dialog");
    EXPECT_EQ(Calls(Journal(), "OrderInsert").size(), 1u) << "the stop fired while the dialog edited it";
    EXPECT_EQ(ReadBooks().orders.size(), 1u);

    // 取消: the edit dropped, the stop saved before stands, and the price under it fires it.
    Click(dialog.x + kCancelX, dialog.y + kAnswerY);
    if (!WindowGone(dialog.id)) {
        // Say what held it: a box over the dialog (a refused edit) or a click that went nowhere.
        std::string shown;
        for (const Window& w : VisibleWindows(program_))
            shown += " " + std::to_string(w.width) + "x" + std::to_string(w.height) + "+" + std::to_string(w.x) + "+" +
                     std::to_string(w.y);
        GrabScreen("ps_cancel_left_open");
        FAIL() << "取消 left the dialog open; windows shown:" << shown;
    }
    ASSERT_TRUE(WaitForCall("OrderInsert", 2)) << "the stop did not fire after the dialog closed\n" << Journal();
    const std::vector<std::string> inserts = Calls(Journal(), "OrderInsert");
    EXPECT_EQ(inserts.back().rfind("OrderInsert|cu2701|SHFE|", 0), 0u) << inserts.back();
    EXPECT_EQ(Fields(inserts.back())[4], "2") << "the stop closes both lots";
}

TEST_F(PaperTradingScreen, ALostLinkAndADroppedSessionEndWithTheListsEqualToTheBooks) {
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("pl", "100000"));
    Grab area;
    Books books;
    ASSERT_NO_FATAL_FAILURE(BuyCopperAtTheAsk(2, books));
    Click(kAllOrdersX, kAllOrdersY);
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pl_bought", 1, 1, 1, 1));

    // Floated, the area shows the program's title in white on its blue band.
    Click(kFloatDockedX, kFloatDockedY);
    Grab g;
    ASSERT_TRUE(GrabUntil(
        "pl_floating", g, [](const Grab& s) { return ReadTitle(s).Found() && ReadTitle(s).white > 30; }, 30))
        << "the area did not float";
    EXPECT_EQ(ReadTitle(g).red, 0);
    // Panel A's windows are drawn inside the floating area, not left showing the board that lay there.
    int box = 0, buy = 0;
    EXPECT_TRUE(GrabUntil(
        "pl_floating_panel", g,
        [&](const Grab& s) {
            const Title t = ReadTitle(s);
            box = LightShare(s, Within(t, kFloatingContractBox));
            buy = LightShare(s, Within(t, kFloatingBuyButton));
            return t.Found() && box > 60 && buy > 60;
        },
        30))
        << "light pixels: contract box " << box << " %, 买入 " << buy << " %";
    // The broker loses its link: the day's warning once, and the title turns red.
    const std::string before = Journal();
    const size_t orders = Calls(before, "QueryOrder").size(), trades = Calls(before, "QueryTrade").size(),
                 details = Calls(before, "QueryInvestorPositionDetail").size();
    ASSERT_EQ(port_.Send("linkloss"), "ok");
    Window warning;
    ASSERT_TRUE(WaitForAnotherBox(warning)) << "no warning of the lost link";
    GrabScreen("pl_link_warning");
    Key("Return");
    Title title;
    EXPECT_TRUE(GrabUntil(
        "pl_link_lost", g,
        [&](const Grab& s) {
            title = ReadTitle(s);
            return title.red > 30 && title.white == 0;
        },
        30))
        << "the title shows " << title.red << " red and " << title.white << " white pixels";
    EXPECT_EQ(Calls(Journal(), "QueryOrder").size(), orders) << "the lists were asked for while the link was lost";
    // The link back: the title as it was, and the lists asked for again at once.
    ASSERT_EQ(port_.Send("linkback"), "ok");
    EXPECT_TRUE(GrabUntil(
        "pl_link_back", g,
        [&](const Grab& s) {
            title = ReadTitle(s);
            return title.Found() && title.red == 0 && title.white > 30;
        },
        30))
        << "the title shows " << title.red << " red and " << title.white << " white pixels";
    ASSERT_TRUE(WaitForCall("QueryOrder", orders + 1)) << Journal();
    ASSERT_TRUE(WaitForCall("QueryTrade", trades + 1)) << Journal();
    ASSERT_TRUE(WaitForCall("QueryInvestorPositionDetail", details + 1)) << Journal();
    // Docked again by its float button, the lists equal the books.
    title = ReadTitle(g);
    Click(title.band.right - kFloatFromRight, title.band.top + kFloatBelowTop);
    ASSERT_TRUE(GrabUntil(
        "pl_docked", g, [](const Grab& s) { return !ReadTitle(s).Found(); }, 30))
        << "the float button did not dock the area";
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pl_relinked", 1, 1, 1, 1));
    EXPECT_EQ(ReadBooks().orders, books.orders);
    ASSERT_TRUE(StopProgram());

    // A second run on the same tree: the area hidden and brought back by the 交易 button, logged in; the broker kept
    // the book in its account file over the restart, and one lot more is bought.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame_));
    ASSERT_NO_FATAL_FAILURE(HideTradingArea());
    int tradeX = 0, tradeY = 0;
    g.Load(GrabScreen("pl_area_hidden"));
    ASSERT_TRUE(FindToolButton(g, 14, tradeX, tradeY)) << "no 交易 button on the toolbar";
    Click(tradeX, tradeY);
    ASSERT_TRUE(GrabUntil(
        "pl_area_button", area, [](const Grab& s) { return s.Count(0xD8E9EC, 0, 810, s.width, 1040) > s.width * 20; },
        30))
        << "交易 did not show the trading area";
    ASSERT_NO_FATAL_FAILURE(TradingLogIn("246802"));
    ASSERT_EQ(port_.Send("clock 100000"), "ok");
    Books kept;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.orders.size() == 1; }, kept));
    EXPECT_EQ(kept.orders, books.orders);
    EXPECT_EQ(kept.trades, books.trades);
    EXPECT_EQ(kept.positions, books.positions);
    Click(kAllOrdersX, kAllOrdersY);
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pl_second_kept", 1, 1, 1, 1));
    const std::string ask2 = Fields(port_.Send("quote cu2701"))[1];
    TypeContract("cu2701");
    ASSERT_NO_FATAL_FAILURE(SendFromPanelA(1, ask2, kBuyX));
    ASSERT_TRUE(WaitForBooks(
        [](const Books& b) { return b.trades.size() == 2 && b.positions.size() == 1 && b.positions[0][4] == "3"; },
        books));
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pl_second_bought", 1, 2, 2, 2));

    // The broker drops the session: the area closes it and logs in again by itself, and stops at the dynamic
    // password, which is never reused.
    std::string journal = Journal();
    const size_t inserts = Calls(journal, "OrderInsert").size(), logins = Calls(journal, "TradeInitialize").size(),
                 closes = Calls(journal, "TradeFinalize").size();
    ASSERT_EQ(port_.Send("drop"), "ok");
    // The broker's control port closes with its session; the journal is read again after the next login.
    ASSERT_TRUE(GrabUntil(
        "pl_relogin_stopped", g,
        [](const Grab& s) {
            return s.Count(0xD8E9EC, 0, 810, s.width, 1040) > s.width * 20 && ListRows(s, kPositionRows) == 0;
        },
        30))
        << "no login page after the drop";
    GrabUntil(
        "pl_relogin_wait", g, [](const Grab&) { return false; }, 2);
    // A new dynamic password typed and 登录: the trading pages again, the lists equal to the books, nothing sent twice;
    // the session was closed and the automatic login sent nothing without a dynamic password.
    ASSERT_NO_FATAL_FAILURE(LogInWith("246803", journal));
    journal = Journal();
    EXPECT_GT(Calls(journal, "TradeFinalize").size(), closes) << "the dropped session was not closed";
    EXPECT_EQ(Calls(journal, "TradeInitialize").size(), logins + 1) << "a login went out without a dynamic password";
    EXPECT_EQ(Calls(journal, "OrderInsert").size(), inserts);
    const std::vector<std::string> relogin = Calls(journal, "TradeInitialize");
    EXPECT_EQ(relogin.back().rfind("TradeInitialize|0|" + tradeAccount_ + "|***|***|", 0), 0u) << relogin.back();
    Books after;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.orders.size() == 2; }, after));
    EXPECT_EQ(after.orders, books.orders);
    EXPECT_EQ(after.positions, books.positions);
    Click(kAllOrdersX, kAllOrdersY);
    ASSERT_NO_FATAL_FAILURE(ExpectRows("pl_relogged", 1, 2, 2, 2));
    EXPECT_EQ(journal.find(tradePassword_), std::string::npos);
}

// A month's roll with a held position, the program started on each day against a simulator of that day: on the near
// month's last trading day a lot of it and a lot of the next month are bought before the close; on the next trading
// day the near month is gone, closed at its settlement price, and the next month, which took its place at the head of
// the list, is carried at its own settlement, which is its quote's 昨结; the statement and the books add up by hand.
TEST_F(PaperTradingScreen, AHeldMonthEndsAtItsSettlementAndTheNextKeepsItsOwnPathAcrossTheRoll) {
    constexpr uint32_t kLastDay = 20261215, kNextDay = 20261216;  // cu2612's last trading day, a Tuesday
    constexpr double kMultiplier = 5, kMarginRate = 0.1;
    ASSERT_NO_FATAL_FAILURE(ServeDay(kLastDay, 145000));
    ASSERT_NO_FATAL_FAILURE(StartAndTradeAt("roll", "145000"));
    const double bought12 = BuyAtTheAsk("cu2612", 1);
    ASSERT_FALSE(HasFatalFailure());
    const double bought01 = BuyAtTheAsk("cu2701", 1);
    ASSERT_FALSE(HasFatalFailure());
    const Books before = ReadBooks();
    ASSERT_EQ(before.positions.size(), 2u) << port_.Send("books");
    const double settled12 = atof(port_.Send("settlement cu2612").c_str());
    const double settled01 = atof(port_.Send("settlement cu2701").c_str());
    ASSERT_GT(settled12, 0);
    ASSERT_GT(settled01, 0);
    ASSERT_NE(settled12, settled01);
    ASSERT_TRUE(StopProgram());

    // The next day's simulator lists cu2701 first and no cu2612; its 昨结 is its own settlement of the day before.
    ASSERT_NO_FATAL_FAILURE(ServeDay(kNextDay, 100000));
    const marketgen::MarketDef* shfe = sim_.Market().FindMarket(2100);
    ASSERT_NE(shfe, nullptr);
    EXPECT_EQ(sim_.Market().FindInstrument(2100, "cu2612"), nullptr) << "cu2612 still listed after its last day";
    const marketgen::InstrumentDef* cu = sim_.Market().FindInstrument(2100, "cu2701");
    ASSERT_NE(cu, nullptr);
    const int scale = shfe->varieties[cu->variety].priceScale;
    marketgen::QuoteBook quotes(sim_.Market());
    const marketgen::Book quote = quotes.At(2100, int(cu - shfe->instruments.data()), int(kNextDay), 10 * 3600);
    EXPECT_EQ(quote.prevSettlement, int32_t(settled01 * scale)) << "cu2701's 昨结 is not its own settlement";
    EXPECT_NE(quote.prevSettlement, int32_t(settled12 * scale)) << "cu2701 took over cu2612's path";

    // The login settles the last day: the statement waits for its 确认 and the position is carried.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(frame_));
    Grab area;
    ASSERT_TRUE(GrabUntil(
        "roll_area2", area, [](const Grab& g) { return g.Count(0xD8E9EC, 0, 810, g.width, 1040) > g.width * 20; }, 60))
        << "no trading area at the second start";
    ASSERT_NO_FATAL_FAILURE(TradingLogIn("246802"));
    ASSERT_EQ(port_.Send("clock 100000"), "ok");
    ASSERT_TRUE(WaitForCall("Settle|" + std::to_string(kLastDay))) << Journal();
    Books after;
    ASSERT_TRUE(WaitForBooks([](const Books& b) { return b.positions.size() == 1; }, after)) << port_.Send("books");
    EXPECT_EQ(after.positions[0][1], "cu2701");
    EXPECT_EQ(after.positions[0][4], "0") << "today's volume";
    EXPECT_EQ(after.positions[0][5], "1") << "yesterday's volume";

    // By hand: the expiring lot closed at its settlement, the carried one marked to its own.
    const double closed = (settled12 - bought12) * kMultiplier, marked = (settled01 - bought01) * kMultiplier;
    const double end = 1000000 - before.fees + closed + marked;
    const double margin = settled01 * kMultiplier * kMarginRate;
    EXPECT_NEAR(after.balance, end, 0.005);
    EXPECT_NEAR(after.margin, margin, 0.005);
    const std::vector<std::string> q = Fields(port_.Send("quote cu2701"));
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(atof(q[0].c_str()) * scale, quote.bids[0].price) << "the broker's bid is not the feed's";
    EXPECT_EQ(atof(q[1].c_str()) * scale, quote.asks[0].price) << "the broker's ask is not the feed's";

    // The statement of the last day, as the book keeps it for the login's page.
    std::string statement = ReadPath(tree_.Program() + "/simtrader.acc");
    const std::string mark = "statement\t" + std::to_string(kLastDay) + "\t";
    ASSERT_NE(statement.find(mark), std::string::npos) << statement;
    statement = statement.substr(statement.find(mark) + mark.size());
    statement = statement.substr(0, statement.find('\n'));
    for (size_t at = 0; (at = statement.find("\\n", at)) != std::string::npos;) statement.replace(at, 2, "\n");
    auto figure = [&](const std::string& caption) {
        const size_t at = statement.find(caption);
        return at == std::string::npos ? -1e18 : atof(statement.c_str() + at + caption.size());
    };
    EXPECT_NEAR(figure("期末结存："), end, 0.005) << statement;
    EXPECT_NEAR(figure("转让盈亏："), closed, 0.005) << statement;
    EXPECT_NEAR(figure("持仓盯市盈亏："), marked, 0.005) << statement;
    EXPECT_NEAR(figure("保证金占用："), margin, 0.005) << statement;
    EXPECT_NE(statement.find("|到期平仓|"), std::string::npos) << "no expiry close line\n" << statement;
    char held[128];
    snprintf(held, sizeof held, "|cu|2701|1|%g|0|0|%g|%g|%.2f|%.2f|", bought01, bought01, settled01, marked, margin);
    EXPECT_NE(statement.find(held), std::string::npos) << held << "\n" << statement;

    // The screen lists the one position.
    Grab g;
    EXPECT_TRUE(GrabUntil(
        "roll_position", g, [](const Grab& s) { return ListRows(s, kPositionRows) == 1; }, 30))
        << "positions listed: " << ListRows(g, kPositionRows);
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
