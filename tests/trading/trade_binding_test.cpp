// Trading seats and the binding of the chosen seat's broker library.
#include <gtest/gtest.h>

#include <memory>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "tests/trading/trading_fixture.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trader_seats.h"

namespace {

using namespace tradingtest;

// Checks how a seat list written to a temporary runtime tree becomes a selected seat, a copied
// consign.ini and a table of bound library functions. Each test writes its files first, calls Load
// on the seat manager or LoadSeats on a trade area, and only then selects, copies or binds. The
// function table, the user path and the seat manager are shared by the whole process, so the
// fixture clears or restores them around each test.
class Seats : public ::testing::Test {
  protected:
    void SetUp() override {
        TraderApi = {};
        // The old path has to be saved before the next line overwrites it, since TearDown copies
        // it back.
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    void TearDown() override {
        strcpy(UserPath, savedUserPath_);
        TraderSeatMgr::Instance()->Clear();
        TraderApi = {};
    }
    vxtest::RuntimeTree tree_;
    char savedUserPath_[260];
};

TEST_F(Seats, ListTakesFourFieldsInKeyOrderAndSkipsShortOrUnsafeValues) {
    // Keys are written b before a, so the expected order a, b shows that the list is sorted by
    // key. Of the seven lines two remain: c and d have too few fields, e and f carry a path in the
    // library name, and g carries one in the configuration name.
    WriteSeats(tree_,
               "b=2,第二,second.dll,second.ini,extra\r\n"
               "a=1,第一,first.dll,first.ini\r\n"
               "c=3,三段,three.dll\r\n"
               "d=4,二段\r\n"
               "e=5,越界,..\\evil.dll,e.ini\r\n"
               "f=6,分隔,sub/lib.dll,f.ini\r\n"
               "g=7,配置,g.dll,..\\..\\x.ini\r\n");
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    ASSERT_EQ(seats->Load(), 1);
    ASSERT_EQ(seats->Count(), 2);
    EXPECT_EQ(seats->GetSeatNames(), (std::vector<std::string>{"第一", "第二"}));
    EXPECT_EQ(seats->Seats()[1].configFile, "second.ini") << "the fifth field is ignored";
    EXPECT_EQ(seats->GetSeatLibrary(1), "second.dll");
    // Index 2 is one past the last seat and -1 means no selection; both fall back to the default
    // library name.
    EXPECT_EQ(seats->GetSeatLibrary(2), "SfitTrader.dll");
    EXPECT_EQ(seats->GetSeatLibrary(-1), "SfitTrader.dll");
}

TEST_F(Seats, SelectionIsCaseSensitiveAndKeptInTheUserCopy) {
    WriteSeats(tree_, "a=Sim,模拟,simtrader.dll,sim.ini\r\nb=sim,小写,other.dll,other.ini\r\n");
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    seats->Load();
    EXPECT_EQ(seats->GetSelectedSeat(), -1);
    EXPECT_TRUE(seats->SetSelectedSeat(1));
    // The ids Sim and sim differ only in case. A comparison that ignored case would stop at the
    // first seat and give 0 here.
    EXPECT_EQ(seats->GetSelectedSeat(), 1);
    EXPECT_FALSE(seats->SetSelectedSeat(2));
    EXPECT_NE(tree_.ReadFile("VexaUser/TraderSeat.ini").find("SelectSeat=sim"), std::string::npos);
}

TEST_F(Seats, SeatFileIsCopiedAndAFailedCopyLeavesTheDefaults) {
    WriteSeats(tree_, "a=1,一,one.dll,one.ini\r\nb=2,二,two.dll,missing.ini\r\n");
    tree_.WriteFile("vexa/cfg/one.ini", "[UI]\r\nOffsetFlagList=开仓,平仓\r\n");
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    seats->Load();
    // A result of 1 means only that the index names a seat. Seat 1 also gives 1 below although its
    // file does not exist; index 5, with no seat behind it, gives 0.
    EXPECT_EQ(seats->ApplySeatFile(0), 1);
    EXPECT_EQ(tree_.ReadFile("vexa/cfg/consign.ini"), tree_.ReadFile("vexa/cfg/one.ini"));
    // The second seat's file is missing: its library must not read the first seat's keys.
    EXPECT_EQ(seats->ApplySeatFile(1), 1);
    EXPECT_FALSE(tree_.Exists("vexa/cfg/consign.ini"));
    EXPECT_EQ(seats->ApplySeatFile(5), 0);
}

struct BindCase {
    const char* variant;  // built target laid in as the seat's library
    int bound;
    const char* box;  // null: no message
    // Whether the two bank functions checked below are bound. Their absence does not make the
    // binding fail.
    bool bankSlot;
};

TEST_F(Seats, BindingVariants) {
    // The order of the cases matters, because the table is not reset between them: each binding
    // meets what the one before it left.
    const BindCase cases[] = {
        {"simtrader_alt", 1, nullptr, true},
        {"simtrader_nobank", 1, nullptr, false},
        {"simtrader_missing", 0, "交易初始化失败，请重新安装本软件。  ", false},
        {"simtrader_v26", 0, "文件 sfittrader.dll 不匹配，交易初始化失败。  ", false},
    };
    Install(tree_, VX_KCORE_SO, "kcore.so");
    int n = 0;
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.variant);
        // Each its own file name: a library once loaded stays loaded under its name.
        const std::string name = "seat" + std::to_string(n++);
        Install(tree_, Variant(c.variant), name + ".so");
        WriteSeats(tree_, "a=1,一," + name + ".dll,one.ini\r\n");
        TraderSeatMgr::Instance()->Load();
        vxtest::MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        EXPECT_EQ(TradeDllBinding(nullptr, 0), c.bound);
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
            EXPECT_EQ(boxes.Asked()[0].textGbk, c.box);
            EXPECT_NE(boxes.Asked()[0].type & MB_ICONERROR, 0u);
            EXPECT_NE(boxes.Asked()[0].type & MB_TOPMOST, 0u);
            EXPECT_NE(TraderApi.CheckUserSendHttpReq, nullptr) << "slot 0 keeps its value";
            // The second case left functions such as TradeInitialize bound, so a refused library
            // must empty these slots, not merely leave them unfilled.
            for (int i = 1; i < kTraderApiSlots; ++i) EXPECT_EQ(TraderApiSlotValue(i), nullptr) << i;
        } else {
            EXPECT_NE(TraderApi.TradeInitialize, nullptr) << "the alternate name binds";
            EXPECT_NE(TraderApi.TradeFinalize, nullptr);
            EXPECT_NE(TraderApi.GetServerName, nullptr);
            // The first case binds the bank functions and the second expects null, so a successful
            // binding must also drop functions that the new library lacks.
            EXPECT_EQ(TraderApi.QueryBank != nullptr, c.bankSlot);
            EXPECT_EQ(TraderApi.TransferFutureToBank != nullptr, c.bankSlot);
        }
    }
}

TEST_F(Seats, WithoutKcoreOrTheLibraryNothingIsBoundAndNothingShown) {
    // An earlier test may have left this library loaded, and then the missing file alone would not
    // make the binding fail.
    Unload("kcore.dll");
    Install(tree_, Variant("simtrader_alt"), "lonely.so");
    WriteSeats(tree_, "a=1,一,lonely.dll,one.ini\r\n");
    TraderSeatMgr::Instance()->Load();
    TraderApi.GetTraderDllVersion = [] { return 27; };  // a table bound before stays as it was
    vxtest::MessageBoxes none;
    EXPECT_EQ(TradeDllBinding(nullptr, 0), 0);
    Install(tree_, VX_KCORE_SO, "kcore.so");
    WriteSeats(tree_, "a=1,一,absent.dll,one.ini\r\n");
    TraderSeatMgr::Instance()->Load();
    EXPECT_EQ(TradeDllBinding(nullptr, 0), 0);
    // The marker outlives both failures. A library that cannot be loaded leaves the table alone,
    // unlike one that loads and is then refused, which empties it.
    EXPECT_NE(TraderApi.GetTraderDllVersion, nullptr);
    EXPECT_EQ(TraderApi.OrderInsert, nullptr);
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(Seats, WithFewerThanTwoSeatsTheFirstIndexIsBoundAndNoFileIsCopied) {
    Install(tree_, VX_KCORE_SO, "kcore.so");
    Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
    tree_.WriteFile("vexa/cfg/consign.ini", "[UI]\r\nKept=1\r\n");
    tree_.WriteFile("vexa/cfg/only.ini", "[UI]\r\nOnly=1\r\n");
    // No seat has the id 9. If the stored choice were read here, the selected index would become
    // -1 instead of staying 0.
    tree_.WriteFile("VexaUser/TraderSeat.ini", "[User]\r\nSelectSeat=9\r\n");
    struct Case {
        const char* seats;
        const char* library;  // the file the index 0 stands for
    };
    for (const Case& c : {Case{"", "SfitTrader.so"}, Case{"a=1,一,onlyseat.dll,only.ini\r\n", "onlyseat.so"}}) {
        SCOPED_TRACE(c.library);
        TraderApi = {};
        Install(tree_, Variant("simtrader_alt"), c.library);
        WriteSeats(tree_, c.seats);
        EventWindow frame;
        TradeArea area(frame, ProgramStopDialog());
        area.LoadSeats();
        EXPECT_TRUE(area.BindSeatLibrary());
        EXPECT_EQ(area.SelectedSeat(), 0) << "no choice offered: the index keeps its value";
        EXPECT_EQ(tree_.ReadFile("vexa/cfg/consign.ini"), "[UI]\r\nKept=1\r\n");
        // Swaps the three characters of ".so" for ".dll", so "onlyseat.so" is looked up as
        // "onlyseat.dll". Comparing that module's OrderInsert with the table's proves which file
        // was bound.
        const std::string module = std::string(c.library).substr(0, strlen(c.library) - 3) + ".dll";
        EXPECT_EQ(GetProcAddress(GetModuleHandleA(module.c_str()), "OrderInsert"),
                  reinterpret_cast<FARPROC>(TraderApi.OrderInsert));
    }
}

TEST_F(Seats, TheAreaBindsOnlyWithTheLoggerAndTakesTheStoredSeat) {
    Install(tree_, VX_KCORE_SO, "kcore.so");
    Install(tree_, Variant("simtrader_nobank"), "areaseat.so");
    // The first seat's library is never installed, so a successful binding can only come from the
    // second seat. The stored id 2 stands for index 1.
    WriteSeats(tree_, "a=1,一,absent1.dll,one.ini\r\nb=2,二,areaseat.dll,two.ini\r\n");
    tree_.WriteFile("vexa/cfg/two.ini", "[UI]\r\nX=2\r\n");
    tree_.WriteFile("VexaUser/TraderSeat.ini", "[User]\r\nSelectSeat=2\r\n");
    EventWindow frame;
    TradeArea area(frame, ProgramStopDialog());
    area.LoadSeats();
    Unload("dizidere.dll");
    EXPECT_FALSE(area.BindSeatLibrary()) << "no logging library: nothing bound";
    EXPECT_EQ(TraderApi.OrderInsert, nullptr);
    Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
    // The same area binds once the logger is there, so an earlier failure does not block another
    // attempt.
    EXPECT_TRUE(area.BindSeatLibrary());
    EXPECT_EQ(area.SelectedSeat(), 1);
    EXPECT_TRUE(area.Bound());
    EXPECT_TRUE(tree_.Exists("vexa/cfg/consign.ini"));
    // A stored id no seat has: no seat selected, the copy removed, the default library asked for.
    tree_.WriteFile("VexaUser/TraderSeat.ini", "[User]\r\nSelectSeat=9\r\n");
    EXPECT_FALSE(area.BindSeatLibrary());
    EXPECT_EQ(area.SelectedSeat(), -1);
    EXPECT_FALSE(tree_.Exists("vexa/cfg/consign.ini"));
}

}  // namespace
