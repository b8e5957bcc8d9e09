// A market table on disk in a temporary runtime tree: mkinfo.cfg, name tables and calendar files, built through
// the real initialisation; a window that collects what the initialisation posts; a scripted info client.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/current_packed_time.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/stkptr.h"
#include "testing/harness.h"
#include "tests/shared/market_fixture.h"
#include "win32/win32.h"

namespace vxtest {

struct InstrumentSetup {
    std::string code;
    std::string name;
    uint8_t variety = 0;
    int32_t divisor = 1000;  // the price scale
    uint8_t decimals = 2;
};

inline std::string NameTableBytes(const std::vector<InstrumentSetup>& items) {
    std::string bytes;
    for (const InstrumentSetup& s : items) {
        NAMEITEM item;
        memset(&item, 0, sizeof item);
        item.variety = s.variety;
        item.decimals = s.decimals;
        // A code or name fills its field whole when it is that long: the table's fields need no terminator.
        memcpy(item.code, s.code.data(), std::min(s.code.size(), sizeof item.code));
        memcpy(item.name, s.name.data(), std::min(s.name.size(), sizeof item.name));
        item.divisor = s.divisor;
        item.multiplier = 10;
        item.volumeUnit = 1;
        item.market = 99;     // filled on load
        item.ownIndex = 999;  // filled on load
        bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    return bytes;
}

inline std::string U32Bytes(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Collects the messages posted to one window.
class PostBox {
  public:
    PostBox() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "VxMarketPostBox";
            RegisterClassExA(&wc);
            registered = true;
        }
        hwnd_ = CreateWindowExA(0, "VxMarketPostBox", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    ~PostBox() { DestroyWindow(hwnd_); }
    HWND Handle() const { return hwnd_; }
    std::vector<MSG> Take() {
        std::vector<MSG> out;
        MSG msg;
        while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) out.push_back(msg);
        return out;
    }

  private:
    HWND hwnd_;
};

// An info client whose answers the test sets.
class ScriptedClient : public InfoClientRequests {
  public:
    struct Log {
        std::vector<int> nameTables, financeTables, bondValues, ticks, tickDetails, trends;
        int heads = 0;
        bool deleted = false;
    };
    explicit ScriptedClient(Log* log) : log_(log) {}
    ~ScriptedClient() override { log_->deleted = true; }
    std::function<int(int)> nameTableResult = [](int) { return 0; };
    int financeResult = 0;

    std::function<void()> onHeads;

    int DownloadNameTableHeads(int) override {
        ++log_->heads;
        if (onHeads) onHeads();
        return 0;
    }
    int DownloadNameTable(int m) override { return log_->nameTables.push_back(m), nameTableResult(m); }
    int DownloadFinanceTable(int m) override { return log_->financeTables.push_back(m), financeResult; }
    int DownloadBondValues(int id) override { return log_->bondValues.push_back(id), 0; }
    void RequestTicks(int, int i, int) override { log_->ticks.push_back(i); }
    void RequestTickDetail(int, int i, int, int) override { log_->tickDetails.push_back(i); }
    void RequestTrend(int, int i, int) override { log_->trends.push_back(i); }
    void RequestHistoryTrend(int, int, PackedDateTime, int) override {}
    void RequestHistoryBars(int, int, int, int, int, int, int) override {}

  private:
    Log* log_;
};

// The runtime tree with the table files; Init builds the table through InitMarkets.
class MarketTree {
  public:
    explicit MarketTree(std::vector<MarketSetup> markets) : markets_(std::move(markets)) {
        tree_.WriteFile("vexa/cfg/mkinfo.cfg", MakeTableFile(markets_));
        tree_.WriteFile("vexa/data/ver.id", U32Bytes(kDataVersion));
        // UTC; the markets' zones are added to it.
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
    }
    ~MarketTree() {
        DestroyMarkets();
        DestroyInfoClient();
        CurrentPackedTime = PackedDateTime::FromValue(0);
    }
    const RuntimeTree& Tree() const { return tree_; }
    void NameTable(const std::string& folder, const std::vector<InstrumentSetup>& items) {
        tree_.WriteFile("vexa/data/" + folder + "/nametbl.vx", NameTableBytes(items));
    }
    void DataFile(const std::string& relative, const std::string& bytes) {
        tree_.WriteFile("vexa/data/" + relative, bytes);
    }
    std::string ReadData(const std::string& relative) const { return tree_.ReadFile("vexa/data/" + relative); }
    bool DataExists(const std::string& relative) const { return tree_.Exists("vexa/data/" + relative); }
    bool Init(HWND window = nullptr) { return InitMarkets(1, window); }

  private:
    RuntimeTree tree_;
    std::vector<MarketSetup> markets_;
};

}  // namespace vxtest
