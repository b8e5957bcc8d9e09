// The dispatcher with a stand-in library: blocks it hands over are counted so each is seen handed back once, its
// queries are journalled and answered as a test sets, and the frame's window keeps the messages posted to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "core/window_messages.h"
#include "testing/harness.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"
#include "win32/layer.h"
#include "win32/win32.h"

namespace eventtest {

struct Library {
    std::set<void*> blocks;
    int badFrees = 0;
    std::vector<std::string> journal;
    int queryResult = 0;  // what the queries return
    std::function<void(const std::string& call)> answer;
    std::vector<std::string> pending;  // accepted queries not answered yet
    std::string investor = "8001";
    std::string tradeDate = "20260105";
};

inline Library& Lib() {
    static Library lib;
    return lib;
}

inline void* Block(const void* bytes, size_t size) {
    void* b = malloc(size ? size : 1);
    memcpy(b, bytes, size);
    Lib().blocks.insert(b);
    return b;
}
inline LPARAM Text(const std::string& text) {
    return reinterpret_cast<LPARAM>(Block(text.c_str(), text.size() + 1));
}
template <typename T>
LPARAM Record(const T& record) {
    return reinterpret_cast<LPARAM>(Block(&record, sizeof record));
}

namespace fake {
inline int Version() {
    return TRADER_DLL_VERSION;
}
inline void Free(void* b) {
    if (Lib().blocks.erase(b)) {
        free(b);
    } else {
        ++Lib().badFrees;
    }
}
inline int Investor(char*, char* id, void*) {
    if (id) snprintf(id, 16, "%s", Lib().investor.c_str());
    return 0;
}
inline int TradeDate(char* date) {
    snprintf(date, 9, "%s", Lib().tradeDate.c_str());
    return 0;
}
inline int Call(const std::string& call) {
    Lib().journal.push_back(call);
    if (Lib().queryResult == 0) Lib().pending.push_back(call);
    return Lib().queryResult;
}
inline int QueryOrder(int login) {
    return Call("QueryOrder|" + std::to_string(login));
}
inline int QueryTrade(const char*, const char*, int login) {
    return Call("QueryTrade|" + std::to_string(login));
}
inline int QueryPositions(int login) {
    return Call("QueryInvestorPosition|" + std::to_string(login));
}
inline int QueryDetail() {
    return Call("QueryInvestorPositionDetail");
}
inline int QueryBank() {
    return Call("QueryBank");
}
inline int QueryAccount(const char*, int) {
    return Call("QueryTradingAccount");
}
inline int ExchangeId(int index, char* id) {
    snprintf(id, 8, "%s", index == 1 ? "SHFE" : "DCE");
    return 0;
}
}  // namespace fake

// The fake library bound, every query answered with queryResult.
inline void BindFake() {
    TraderApi = {};
    TraderApi.GetTraderDllVersion = fake::Version;
    TraderApi.TraderDllFree = fake::Free;
    TraderApi.GetInvestor = fake::Investor;
    TraderApi.GetTradeDate = fake::TradeDate;
    TraderApi.QueryOrder = fake::QueryOrder;
    TraderApi.QueryTrade = fake::QueryTrade;
    TraderApi.QueryInvestorPosition = fake::QueryPositions;
    TraderApi.QueryInvestorPositionDetail = fake::QueryDetail;
    TraderApi.QueryBank = fake::QueryBank;
    TraderApi.QueryTradingAccount = fake::QueryAccount;
    TraderApi.GetExchangeID = fake::ExchangeId;
}

class Frame : public vxtest::TradeFrameStandIn {
  public:
    Frame() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VxTradeEventFrame";
        RegisterClassA(&wc);
        window_ =
            CreateWindowExA(0, "VxTradeEventFrame", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~Frame() override { DestroyWindow(window_); }
    void ConditionOrdersFired() override { ++conditionFirings; }
    HWND FrameWindow() const override { return window_; }
    int conditionFirings = 0;
    // The messages posted to the frame since the last call, taken off its queue.
    std::vector<MSG> Posted() const {
        std::vector<MSG> posted;
        MSG m;
        while (PeekMessageA(&m, window_, 0, 0, PM_REMOVE)) posted.push_back(m);
        return posted;
    }
    int LinkEvents() const {
        int n = 0;
        for (const MSG& m : Posted()) n += m.message == WM_LINK_EVENT;
        return n;
    }

  private:
    HWND window_;
};

// A message box answered at once, its title and text kept.
struct Boxes {
    std::vector<std::pair<std::string, std::string>> shown;  // title, text
    Boxes() {
        VxSetMessageBoxResponder([this](const VxMessageBoxRequest& r) {
            shown.emplace_back(r.captionGbk, r.textGbk);
            return IDOK;
        });
    }
    ~Boxes() { VxSetMessageBoxResponder(nullptr); }
};

// The account pages' side of the frame as the dispatcher reaches it: what it was asked to show, in order.
struct AccountCalls : vxtest::UnseenAccountView {
    std::vector<std::string> calls;
    std::vector<uint8_t> cfmmcRecord;
    MaxVolumePanel MaxVolumeState() override {
        calls.push_back("max volume state");
        return {};
    }
    void ShowQueryAnswer(const std::string& text) override { calls.push_back("memo " + text); }
    void DailyStatementLabels() override { calls.push_back("daily labels"); }
    void ShowCfmmcForm(const uint8_t (&record)[52]) override { cfmmcRecord.assign(record, record + 52); }
};

class EventsTest : public ::testing::Test {
  protected:
    // A fixture watching another view sets it on the frame in its constructor.
    EventsTest() { frame_.account = &account_; }
    void SetUp() override {
        Lib() = Library{};
        BindFake();
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        tree_.WriteFile("VexaUser/8001/.keep", "");
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
    }
    void TearDown() override {
        area_.reset();
        TraderApi = {};
        strcpy(UserPath, savedUserPath_);
        for (void* b : Lib().blocks) free(b);
        Lib().blocks.clear();
    }
    LRESULT Send(int code, LPARAM lp, int status = 0) { return area_->OnTradeEvent(MAKEWPARAM(code, status), lp); }
    TradeEvents& Ev() { return area_->Events(); }
    TradeSession& S() { return area_->Events().Session(); }
    vxtest::ShownLabels& Shown() { return frame_.Labels(); }
    TradeStores& Stores() { return area_->Stores(); }
    TradeLists& Lists() { return area_->TradingLists(); }
    // Answers the accepted queries, and those their answers make, as the library's posted events would come.
    void Drain() {
        while (!Lib().pending.empty()) {
            const std::string call = Lib().pending.front();
            Lib().pending.erase(Lib().pending.begin());
            if (Lib().answer) Lib().answer(call);
        }
    }
    // Every block handed over went back once, none twice.
    void ExpectAllHandedBack() {
        EXPECT_TRUE(Lib().blocks.empty()) << Lib().blocks.size() << " blocks kept";
        EXPECT_EQ(Lib().badFrees, 0);
    }

    vxtest::RuntimeTree tree_;
    vxtest::TestClock clock_{2026, 1, 5, 10, 0, 0};
    Frame frame_;
    Boxes boxes_;
    AccountCalls account_;
    std::unique_ptr<TradeArea> area_;
    char savedUserPath_[260] = {};
};

}  // namespace eventtest
