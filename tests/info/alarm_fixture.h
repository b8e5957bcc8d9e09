// A market table of two markets on disk, a frame whose posts a window collects, alarm windows that say whether
// they are shown, a clock that passes at once and a sound sink that notes each sound with the clock's time.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "core/window_messages.h"
#include "info/alarm_engine.h"
#include "info/alarm_frame.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "testing/harness.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/table_fixture.h"
#include "win32/sound_output.h"

namespace vxtest {

class TestAlarmClock : public AlarmClock {
  public:
    uint32_t Ticks() override { return ticks_; }
    bool Pass(uint32_t ms) override {
        ticks_ += ms;
        return false;
    }

  private:
    std::atomic<uint32_t> ticks_{1000};
};

// Each sound as heard: its sample rate (22050 the beep, 11025 the shipped alarm.wav, 8000 an item's own file) and
// the clock's time when it began.
class TimedSoundSink : public VxSoundOutput {
  public:
    explicit TimedSoundSink(AlarmClock& clock) : clock_(clock) {}
    void Play(const VxSoundClip& clip, VxSoundStop&) override {
        std::lock_guard hold(lock_);
        heard_.push_back({clip.sampleRate, clock_.Ticks()});
        changed_.notify_all();
    }
    struct Heard {
        uint32_t rate;
        uint32_t at;
    };
    // Waits (generously) for count sounds.
    std::vector<Heard> WaitFor(size_t count) {
        std::unique_lock hold(lock_);
        changed_.wait_for(hold, std::chrono::seconds(20), [&] { return heard_.size() >= count; });
        return heard_;
    }
    std::vector<Heard> Heard_() {
        std::lock_guard hold(lock_);
        return heard_;
    }

  private:
    AlarmClock& clock_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Heard> heard_;
};

constexpr uint32_t kBeepRate = 22050, kDefaultRate = 11025, kOwnRate = 8000;

inline std::string WaveBytes(uint32_t rate) {
    auto put = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    std::string body = "WAVEfmt ";
    put(body, 16, 4);
    put(body, 1, 2);
    put(body, 1, 2);
    put(body, rate, 4);
    put(body, rate, 4);
    put(body, 1, 2);
    put(body, 8, 2);
    body += "data";
    put(body, 40, 4);
    body += std::string(40, char(0x80));
    std::string file = "RIFF";
    put(file, uint32_t(body.size()), 4);
    return file + body;
}

class RecordingAlarmFrame : public AlarmFrame {
  public:
    RecordingAlarmFrame() : window(nettest::MakeRecordingWindow()) {}
    ~RecordingAlarmFrame() override { DestroyWindow(window); }
    HWND FrameWindow() const override { return window; }
    TComponent* DialogOwner() override { return nullptr; }
    bool PickContract(STKPTR& picked) override {
        if (!pick) return false;
        picked = *pick;
        return true;
    }
    void ShowTrend(const STKPTR& contract) override { trends.push_back(contract); }
    void TakeKeyboardBack() override { ++keyboardTaken; }
    // The numbers of the messages posted to the frame since the last look.
    std::vector<UINT> Posted() {
        MSG msg;
        while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        std::vector<UINT> out;
        for (const nettest::Posted& p : nettest::Recorded())
            if (p.hwnd == window) out.push_back(p.message);
        nettest::Recorded().clear();
        return out;
    }

    HWND window;
    const STKPTR* pick = nullptr;
    std::vector<STKPTR> trends;
    int keyboardTaken = 0;
};

class ShownViews : public AlarmViews {
  public:
    bool RefreshTriggeredIfShown() override {
        if (triggeredShown) ++triggeredRefreshes;
        return triggeredShown;
    }
    void RefillListIfShown() override {
        if (listShown) ++listRefills;
    }
    bool triggeredShown = false, listShown = false;
    int triggeredRefreshes = 0, listRefills = 0;
};

// Market 0 "shfe" (id 2100): cu1705 and cu1709 (futures, kind 100), au1706 of kind 204; market 1 "sse" (id 2000):
// 600000 (kind 10) and 600001. Prices are stored with divisor 1000 and two decimals; the user folder is the tree's.
class AlarmTable : public ::testing::Test {
  protected:
    AlarmTable() : tree(Markets()) {
        std::snprintf(savedUserPath_, sizeof savedUserPath_, "%s", UserPath);
        std::snprintf(UserPath, sizeof UserPath, "%s", "..\\..\\VexaUser\\");
        tree.NameTable("shfe", {{"cu1705", "沪铜1705", 0}, {"cu1709", "沪铜1709", 0}, {"au1706", "沪金1706", 1}});
        tree.NameTable("sse", {{"600000", "浦发银行", 0}, {"600001", "邯郸钢铁", 0}});
        EXPECT_TRUE(tree.Init());
        std::ifstream shipped(ProjectRoot() + "/dist/program/Alarm.wav", std::ios::binary);
        EXPECT_TRUE(shipped.good());
        Tree().WriteFile("vexa/program/Alarm.wav", std::string(std::istreambuf_iterator<char>(shipped), {}));
        sink = std::make_shared<TimedSoundSink>(clock);
        VxSetSoundOutput(sink);
    }
    ~AlarmTable() override {
        VxSetSoundOutput(nullptr);
        std::snprintf(UserPath, sizeof UserPath, "%s", savedUserPath_);
    }
    static std::vector<MarketSetup> Markets() {
        std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
        MarketSetup futures;
        futures.id = 2100;
        futures.folder = "shfe";
        futures.varieties = {{100, "CU", day}, {204, "AU", day}};
        MarketSetup stocks;
        stocks.id = 2000;
        stocks.kind = 0;
        stocks.folder = "sse";
        stocks.varieties = {{10, "A", day}};
        return {futures, stocks};
    }
    const RuntimeTree& Tree() const { return tree.Tree(); }
    static STKPTR Ref(int market, const char* code) {
        NAMEITEM* item = GetMarket(market)->FindByCode(code);
        EXPECT_NE(item, nullptr) << code;
        return STKPTR(item);
    }
    // An item of the contract with the given thresholds (NaN: unset), in the order up, down, current volume,
    // total volume, open interest or amount.
    static AlarmData Item(const STKPTR& contract, std::vector<float> limits, const char* sound = "") {
        AlarmData item = NewAlarmItem(contract);
        for (size_t i = 0; i < limits.size() && i < kLimitCount; ++i)
            if (!std::isnan(limits[i])) item.limits[i] = limits[i];
        std::snprintf(item.soundPath, sizeof item.soundPath, "%s", sound);
        return item;
    }
    static QuoteRecord& Quote(const STKPTR& p) { return GetMarket(p.market)->quotes[p.index]; }

    MarketTree tree;
    TestAlarmClock clock;
    std::shared_ptr<TimedSoundSink> sink;
    RecordingAlarmFrame frame;
    ShownViews views;

  private:
    char savedUserPath_[260];
};

inline constexpr float kUnset = NAN;

}  // namespace vxtest
