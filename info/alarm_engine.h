// The price-alarm engine: the user's alarm items evaluated against every quote of their contracts, the sound
// requests of a trigger played three times each on a sound thread, and ALARM.SET kept in the user folder.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "info/alarm_data.h"
#include "win32/wintypes.h"

class AlarmFrame;
struct QuoteRecord;

// The alarm windows as the engine sees them after a trigger.
class AlarmViews {
  public:
    virtual ~AlarmViews() = default;
    // Refreshes the triggered-alarm window when it is shown; false when it is not.
    virtual bool RefreshTriggeredIfShown() = 0;
    // Refills the list window's grid when it is shown.
    virtual void RefillListIfShown() = 0;
};

// The sound thread's time: the tick count and the passing of a sleep. The real one is GetTickCount and the wall clock;
// a test's passes its time at once.
class AlarmClock {
  public:
    virtual ~AlarmClock() = default;
    virtual uint32_t Ticks() = 0;
    // Lets ms pass on this clock before a sleep of that length; true when the sleep must still wait in real time.
    virtual bool Pass(uint32_t ms) = 0;
};

constexpr int kSoundPoolSize = 20;
constexpr int kSoundQueues = 3;
constexpr uint32_t kSoundMinimumMs = 500;
constexpr uint32_t kSoundIdleMs = 1000;
constexpr DWORD kBeepHz = 597;
extern const char kBeepRequest[];   // "BEP": a plain beep
extern const char kDefaultSound[];  // ".\alarm.wav", in the program folder

struct SoundRequest {
    int32_t refs;  // queue slots still pointing here; free at 0 or less
    char path[kAlarmSoundPathSize];
};

// The pool and the three play queues, shared by the engine and its sound thread. The thread holds its own reference,
// so a thread that outlives a stop never reads freed memory.
struct AlarmSounds {
    std::mutex lock;  // guards pool and queues
    SoundRequest pool[kSoundPoolSize] = {};
    SoundRequest* queues[kSoundQueues][kSoundPoolSize] = {};

    std::mutex wakeLock;
    std::condition_variable wake;
    bool running = false;  // under wakeLock
    AlarmClock* clock = nullptr;

    // Under the lock: a free request with the path, put at the end of every queue; dropped when the pool is full.
    void Queue(const char* path);
    // Under the lock: the head of the first non-empty queue, its path copied out; false when all are empty.
    bool Take(char (&path)[kAlarmSoundPathSize]);
    // Empties the pool and the queues: nothing more plays.
    void Clear();
    // Waits ms, or less when the thread is told to stop; false when it is.
    bool Sleep(uint32_t ms);
    uint32_t Ticks();
    bool Running();
};

class TAlarm {
  public:
    // Both switches on; loads ALARM.SET and starts the sound thread. frame (null: no posts) and clock (null: the
    // real one) outlive the engine.
    explicit TAlarm(AlarmFrame* frame, AlarmClock* clock = nullptr);
    // Stops the sound thread and saves the file.
    ~TAlarm();
    TAlarm(const TAlarm&) = delete;
    TAlarm& operator=(const TAlarm&) = delete;

    // Replaces the items and (when the file holds records) the switches from ALARM.SET; a file of unknown magic is
    // moved aside and the list starts empty.
    void Load();
    void Save();

    // Every change the user makes is saved at once, so a crash or a kill loses none of them.
    // -1 when the list is full; otherwise the item is re-armed (in the caller's record too) and appended.
    int AddItem(AlarmData& item);
    bool RemoveItem(int index);
    void Clear();
    void SetSwitches(bool sound, bool popup);
    // Out of the list while it is edited, the file still holding it until the edit comes back.
    bool TakeOutForEdit(int index);
    // An edited item goes back at the end without the cap: the edit took it out first.
    void AppendEdited(const AlarmData& item);
    int Count() const { return static_cast<int>(items_.size()); }
    const AlarmData& Item(int index) const { return items_[index]; }
    const std::vector<AlarmData>& Items() const { return items_; }

    // Evaluates the armed items of the contract against its quote; a trigger queues sounds, tells the windows and
    // posts the subscription update. The GUI thread's; allocates nothing.
    void CheckQuote(STKPTR contract, const QuoteRecord* quote);
    void OnTimer() {}
    // A new day: every item armed again.
    void DayReset();
    // The contracts of the armed items, for the real-time subscription.
    std::vector<STKPTR> PendingInstruments() const;

    // "中止声音": nothing queued plays any more.
    void StopSounds() { sounds_->Clear(); }
    void StartSoundThread();
    // Tells the thread to stop, ends a playing sound and wakes its sleeps; waits up to 2 s and never kills it.
    void StopSoundThread();
    bool SoundThreadRunning() const { return thread_ != nullptr; }
    AlarmSounds& Sounds() { return *sounds_; }

    void SetViews(AlarmViews* views) { views_ = views; }

    uint8_t SoundOn = 1;
    uint8_t PopupOn = 1;

  private:
    void Post(UINT message);

    AlarmFrame* frame_;
    AlarmViews* views_ = nullptr;
    std::shared_ptr<AlarmSounds> sounds_;
    HANDLE thread_ = nullptr;
    std::vector<AlarmData> items_;
};
