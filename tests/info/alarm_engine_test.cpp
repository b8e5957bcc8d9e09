/*
 * Feeds quotes to a TAlarm and follows what comes out. CheckQuote compares the quote with the
 * items of its contract, marks those that fire, posts messages to the frame, updates the views
 * that are shown and queues sounds, which a separate thread plays into the installed output. A
 * fired item stays quiet until DayReset arms it again. Because of that thread, the tests wait on
 * the sink or stop the thread before judging sounds, and take the pool's lock before reading it.
 */
#include "info/alarm_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "info/alarm_file.h"
#include "tests/info/alarm_fixture.h"
#include "win32/layer.h"

using vxtest::kUnset;

namespace {

class AlarmEngine : public vxtest::AlarmTable {};

TEST_F(AlarmEngine, EachThresholdFiresByItsOwnFigure) {
    TAlarm alarm(nullptr, &clock);
    const STKPTR cu = Ref(0, "cu1705"), au = Ref(0, "au1706"), stock = Ref(1, "600000");
    struct Case {
        const char* what;
        STKPTR contract;
        std::vector<float> limits;
        uint32_t divisor, volumeUnit;
        int32_t last;
        float currentVolume;
        double totalVolume;
        uint32_t openInterest;
        double amount;
        uint32_t flags;
    };
    // The limits stand in the order upper price, lower price, current volume, total volume, and
    // open interest or amount. Prices are divided first: 1050 / 100 = 10.5 reaches a limit of
    // 10.5, while 1049 gives 10.49 and does not. Total volume is divided by the volume unit: 1000
    // / 10 = 100 fires at 100 but not at 101. Reaching a limit exactly is enough.
    const std::vector<Case> cases = {
        {"just below the upper limit", cu, {10.5f}, 100, 1, 1049, 0, 0, 0, 0, 0},
        {"at the upper limit", cu, {10.5f}, 100, 1, 1050, 0, 0, 0, 0, kAlarmPriceUp},
        {"lower limit equal to the price", cu, {kUnset, 10.5f}, 100, 1, 1050, 0, 0, 0, 0, kAlarmPriceDown},
        {"both price limits in one quote", cu, {10, 12}, 100, 1, 1100, 0, 0, 0, 0, kAlarmPriceUp | kAlarmPriceDown},
        {"no trade yet evaluates nothing", cu, {kUnset, 10, 1}, 100, 1, 0, 5, 0, 0, 0, 0},
        {"divisor 0 has no price test", cu, {1}, 0, 1, 1050, 0, 0, 0, 0, 0},
        {"current volume is not divided", cu, {kUnset, kUnset, 5}, 100, 10, 1, 5, 0, 0, 0, kAlarmCurrentVolume},
        {"total volume in volume units",
         cu,
         {kUnset, kUnset, kUnset, 100},
         100,
         10,
         1,
         0,
         1000,
         0,
         0,
         kAlarmTotalVolume},
        {"total volume one unit short", cu, {kUnset, kUnset, kUnset, 101}, 100, 10, 1, 0, 1000, 0, 0, 0},
        {"kind 204 compares open interest",
         au,
         {kUnset, kUnset, kUnset, kUnset, 500},
         100,
         1,
         1,
         0,
         0,
         500,
         0,
         kAlarmInterestOrAmount},
        {"kind 204 ignores the amount", au, {kUnset, kUnset, kUnset, kUnset, 500}, 100, 1, 1, 0, 0, 499, 1e9, 0},
        {"kind 10 compares the amount",
         stock,
         {kUnset, kUnset, kUnset, kUnset, 500},
         100,
         1,
         1,
         0,
         0,
         0,
         500,
         kAlarmInterestOrAmount},
        {"kind 10 ignores open interest", stock, {kUnset, kUnset, kUnset, kUnset, 500}, 100, 1, 1, 0, 0, 9999, 0, 0},
    };
    for (const Case& c : cases) {
        // Empties the list so that this case's item is at index 0 and has no flags from the case
        // before.
        alarm.Clear();
        AlarmData item = Item(c.contract, c.limits);
        ASSERT_EQ(alarm.AddItem(item), 0);
        NAMEITEM* entry = GetNameItem(c.contract);
        entry->divisor = c.divisor;
        entry->volumeUnit = uint16_t(c.volumeUnit);
        QuoteRecord& q = Quote(c.contract);
        // Cases share contracts, so the whole record is cleared; a volume or amount left over
        // could fire the wrong flag.
        q = {};
        q.last = c.last;
        q.currentVolume = c.currentVolume;
        q.totalVolume = c.totalVolume;
        q.openInterest = c.openInterest;
        q.amount = c.amount;
        alarm.CheckQuote(c.contract, &q);
        EXPECT_EQ(alarm.Item(0).flags, c.flags) << c.what;
    }
}

TEST_F(AlarmEngine, OnlyItemsOfTheQuotedContractAreEvaluated) {
    TAlarm alarm(nullptr, &clock);
    const STKPTR cu05 = Ref(0, "cu1705"), cu09 = Ref(0, "cu1709"), other = Ref(1, "600001");
    for (STKPTR p : {cu05, cu09, other}) {
        AlarmData item = Item(p, {1});
        alarm.AddItem(item);
    }
    // All three items have the same upper limit of 1, so only the contract decides which of them
    // fires.
    Quote(cu09).last = 5000;
    alarm.CheckQuote(cu09, &Quote(cu09));
    EXPECT_EQ(alarm.Item(0).flags, 0u);
    EXPECT_EQ(alarm.Item(1).flags, kAlarmPriceUp);
    EXPECT_EQ(alarm.Item(2).flags, 0u) << "the same index of another market is another contract";
}

TEST_F(AlarmEngine, AnItemFiresOnceUntilTheDayReset) {
    // The trigger time is kept in local time, so both the zone and the clock are fixed for the
    // hour checked below.
    vxtest::ScopedTz tz("Asia/Shanghai");
    VxSetClockOverride(int64_t(1718000000) * 1000);  // 2024-06-10 14:13:20 in Shanghai
    TAlarm alarm(&frame, &clock);
    alarm.SetViews(&views);
    views.listShown = true;
    const STKPTR cu = Ref(0, "cu1705");
    AlarmData item = Item(cu, {10});
    alarm.AddItem(item);
    EXPECT_EQ(alarm.PendingInstruments().size(), 1u);

    Quote(cu).last = 10000;
    alarm.CheckQuote(cu, &Quote(cu));
    const SYSTEMTIME fired = alarm.Item(0).triggerTime;
    EXPECT_EQ(fired.wYear, 2024);
    EXPECT_EQ(fired.wHour, 14);
    EXPECT_EQ(fired.wMinute, 13);
    EXPECT_EQ(frame.Posted(), (std::vector<UINT>{WM_ALARM_FIRED, WM_UPDATE_SUBSCRIPTION}));
    EXPECT_TRUE(alarm.PendingInstruments().empty()) << "a fired item leaves the subscription";
    EXPECT_EQ(views.listRefills, 1);
    // An item without a sound file leads to two requests, the beep and the default sound, and each
    // is played three times: 2 * 3 = 6.
    EXPECT_EQ(sink->WaitFor(6).size(), 6u);

    // One minute on, a second firing would stamp minute 14; the item must still say 13.
    VxAdvanceClock(60000);
    Quote(cu).last = 20000;
    alarm.CheckQuote(cu, &Quote(cu));
    EXPECT_EQ(alarm.Item(0).triggerTime.wMinute, 13);
    EXPECT_TRUE(frame.Posted().empty());
    EXPECT_EQ(views.listRefills, 1);
    {
        // The sound thread uses the pool too, so it is read under the lock. An entry with refs of
        // 0 or less is free.
        std::lock_guard hold(alarm.Sounds().lock);
        for (const SoundRequest& r : alarm.Sounds().pool) EXPECT_LE(r.refs, 0) << "nothing queued again";
    }

    // Clears flags and time, so the contract is wanted again and the frame is told to renew the
    // subscription.
    alarm.DayReset();
    EXPECT_EQ(alarm.Item(0).flags, 0u);
    EXPECT_EQ(alarm.Item(0).triggerTime.wYear, 0);
    EXPECT_EQ(alarm.PendingInstruments().size(), 1u);
    EXPECT_EQ(frame.Posted(), std::vector<UINT>{WM_UPDATE_SUBSCRIPTION});
    // The override is global and would otherwise freeze the clock for later tests.
    VxSetClockOverride(std::nullopt);
}

TEST_F(AlarmEngine, TheWindowsAreToldByWhatIsShownAndThePopUpSwitch) {
    struct Case {
        bool triggeredShown, popup, listShown;
        int refreshes;
        bool firedPosted;
        int refills;
    };
    // If the window of fired items is shown it is refreshed and no pop-up message is posted, even
    // with the switch on. If it is hidden, the switch alone decides about the message. The list is
    // refilled whenever it is shown, whatever the other two say.
    for (const Case& c : std::vector<Case>{{true, true, false, 1, false, 0},
                                           {true, false, true, 1, false, 1},
                                           {false, true, false, 0, true, 0},
                                           {false, false, true, 0, false, 1},
                                           {false, false, false, 0, false, 0}}) {
        TAlarm alarm(&frame, &clock);
        // The views belong to the fixture and keep counting, so they start from zero in each
        // round.
        views = {};
        views.triggeredShown = c.triggeredShown;
        views.listShown = c.listShown;
        alarm.SetViews(&views);
        alarm.PopupOn = c.popup;
        const STKPTR cu = Ref(0, "cu1705");
        AlarmData item = Item(cu, {1});
        alarm.AddItem(item);
        Quote(cu).last = 5000;
        alarm.CheckQuote(cu, &Quote(cu));
        std::vector<UINT> expected;
        if (c.firedPosted) expected.push_back(WM_ALARM_FIRED);
        // Posted in every row, since the fired item no longer needs its quotes.
        expected.push_back(WM_UPDATE_SUBSCRIPTION);
        EXPECT_EQ(frame.Posted(), expected) << c.triggeredShown << c.popup << c.listShown;
        EXPECT_EQ(views.triggeredRefreshes, c.refreshes);
        EXPECT_EQ(views.listRefills, c.refills);
        // Changes to the list are saved, and a new TAlarm loads the file; without this the next
        // round would start with the old item.
        alarm.Clear();
    }
}

TEST_F(AlarmEngine, EachRequestPlaysThreeTimesFirstPlaysFirstAndTakesHalfASecond) {
    Tree().WriteFile("vexa/program/own.wav", vxtest::WaveBytes(vxtest::kOwnRate));
    struct Case {
        const char* what;
        bool soundOn;
        std::vector<const char*> sounds;  // one item each
        std::vector<uint32_t> heard;
    };
    using vxtest::kBeepRate, vxtest::kDefaultRate, vxtest::kOwnRate;
    // Items fired by one quote share one beep and one default sound, so two items without files
    // give two requests and six plays, not twelve. An own file is a request of its own, and a
    // missing file counts as none. With the switch off only the beep remains. Every request gets
    // its first play before any gets its second, hence the repeating pattern own, beep, default.
    const std::vector<Case> cases = {
        {"two items without files",
         true,
         {"", ""},
         {kBeepRate, kDefaultRate, kBeepRate, kDefaultRate, kBeepRate, kDefaultRate}},
        {"sound switch off", false, {"", ""}, {kBeepRate, kBeepRate, kBeepRate}},
        {"an own file, then a missing one",
         true,
         {".\\own.wav", ".\\gone.wav"},
         {kOwnRate, kBeepRate, kDefaultRate, kOwnRate, kBeepRate, kDefaultRate, kOwnRate, kBeepRate, kDefaultRate}},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so that the sounds counted are this case's alone. It must be
        // installed before the quote starts the playing.
        sink = std::make_shared<vxtest::TimedSoundSink>(clock);
        VxSetSoundOutput(sink);
        TAlarm alarm(nullptr, &clock);
        alarm.SoundOn = c.soundOn;
        const STKPTR cu = Ref(0, "cu1705");
        for (const char* sound : c.sounds) {
            AlarmData item = Item(cu, {1}, sound);
            alarm.AddItem(item);
        }
        Quote(cu).last = 5000;
        // A single quote fires all items of the case together.
        alarm.CheckQuote(cu, &Quote(cu));
        const auto heard = sink->WaitFor(c.heard.size());
        ASSERT_EQ(heard.size(), c.heard.size()) << c.what;
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].rate, c.heard[i]) << c.what << " #" << i;
            if (i) {
                // Measured from one start to the next on the test's clock, so even a very short
                // clip holds back the following one.
                EXPECT_GE(heard[i].at - heard[i - 1].at, kSoundMinimumMs) << c.what << " #" << i;
            }
        }
        // With the thread stopped the count is final and can be compared once more for surplus
        // plays.
        alarm.StopSoundThread();
        EXPECT_EQ(sink->Heard_().size(), c.heard.size()) << c.what << ": nothing more";
        alarm.Clear();
    }
}

TEST(AlarmSoundPool, TwentyRequestsAtMostAndTheStopEmptiesEverything) {
    AlarmSounds sounds;
    // Queue and Take are called with the lock already held by the caller.
    std::lock_guard hold(sounds.lock);
    // One request more than the pool holds. It alone is named "last", so it would show among the
    // paths taken below.
    for (int i = 0; i < kSoundPoolSize + 1; ++i) sounds.Queue(i == kSoundPoolSize ? "last" : "BEP");
    for (const SoundRequest& r : sounds.pool) EXPECT_EQ(r.refs, 3);
    // Each request has one place in every queue, one for each of its three plays, so a full pool
    // leaves no place empty.
    for (const auto& queue : sounds.queues)
        for (SoundRequest* slot : queue) ASSERT_NE(slot, nullptr);
    char path[kAlarmSoundPathSize];
    int taken = 0;
    while (sounds.Take(path)) {
        EXPECT_STREQ(path, "BEP") << "the 21st request was dropped";
        ++taken;
    }
    // Each Take hands out one play and lowers that request's refs: 20 requests give 60 plays.
    EXPECT_EQ(taken, 3 * kSoundPoolSize);
    for (const SoundRequest& r : sounds.pool) EXPECT_EQ(r.refs, 0) << "free again after its three plays";

    sounds.Queue("a");
    sounds.Queue("b");
    // Clear takes the lock itself, so it has to be free during the call. It is locked again
    // afterwards because the guard will unlock it at the end.
    sounds.lock.unlock();
    sounds.Clear();
    sounds.lock.lock();
    EXPECT_FALSE(sounds.Take(path));
    for (const SoundRequest& r : sounds.pool) EXPECT_EQ(r.refs, 0);
}

// A sound that plays until it is told to stop.
class EndlessSink : public VxSoundOutput {
  public:
    // Reports that playing has begun, then blocks until the stop is given or a minute has passed.
    // The result of the wait tells the two apart.
    void Play(const VxSoundClip&, VxSoundStop& stop) override {
        {
            std::lock_guard hold(lock);
            began = true;
        }
        changed.notify_all();
        stopped = stop.WaitFor(60000);
    }
    std::mutex lock;
    std::condition_variable changed;
    bool began = false;
    // Written by the sound thread without the lock, hence atomic.
    std::atomic<bool> stopped{false};
};

TEST_F(AlarmEngine, TheStopEndsAPlayingSoundAndLeavesTheLockFree) {
    Tree().WriteFile("vexa/program/own.wav", vxtest::WaveBytes(vxtest::kOwnRate));
    auto endless = std::make_shared<EndlessSink>();
    VxSetSoundOutput(endless);
    TAlarm alarm(nullptr, &clock);
    const STKPTR cu = Ref(0, "cu1705");
    AlarmData item = Item(cu, {1}, ".\\own.wav");
    alarm.AddItem(item);
    Quote(cu).last = 5000;
    alarm.CheckQuote(cu, &Quote(cu));
    {
        std::unique_lock hold(endless->lock);
        // The stop must meet a sound that is really playing; given earlier, it could end the
        // thread before Play is called and stopped would stay false. The time limit turns a sound
        // that never starts into a failure instead of a hang.
        ASSERT_TRUE(endless->changed.wait_for(hold, std::chrono::seconds(20), [&] { return endless->began; }));
    }
    alarm.StopSoundThread();
    EXPECT_TRUE(endless->stopped) << "the playing sound was ended, not waited out";
    EXPECT_FALSE(alarm.SoundThreadRunning());
    // Only tries the lock, so one left held shows as a failed check and does not block the test.
    std::unique_lock lock(alarm.Sounds().lock, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
}

}  // namespace
