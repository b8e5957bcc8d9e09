// The price-alarm engine: evaluation, the item list, the sound pool and queues with their thread, and ALARM.SET.
#include "info/alarm_engine.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/damaged_file.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "info/alarm_file.h"
#include "info/alarm_frame.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "win32/fileapi.h"
#include "win32/mmsystem.h"
#include "win32/synch.h"
#include "win32/sysinfo.h"
#include "win32/systime.h"
#include "win32/winuser.h"

// Tests quotes against the armed items of their contract and turns hits into flags, queued sounds
// and messages posted to the main frame. CheckQuote puts sound requests in a fixed pool under its
// lock; a second thread takes the paths out one by one and plays them, so evaluation does not wait
// for playback. That thread touches nothing but the shared AlarmSounds, so the item list has no
// lock. Construction loads the file before the thread starts, and destruction stops the thread
// before it saves.
const char kBeepRequest[] = "BEP";
const char kDefaultSound[] = ".\\alarm.wav";

namespace {

bool IsSoundFile(const char* path) {
    if (!path[0]) return false;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Open interest is the figure of futures and options; other kinds compare the amount.
bool ComparesOpenInterest(uint8_t kind) {
    return (kind >= 100 && kind <= 131) || kind == 201 || kind == 204;
}

unsigned SoundThreadProc(void* argument) {
    // The argument is a heap-allocated holder that belongs to this thread once it runs. Its
    // reference moves to the stack and the holder is deleted, so the queues live at least until
    // this function returns.
    std::shared_ptr<AlarmSounds> keep(std::move(*static_cast<std::shared_ptr<AlarmSounds>*>(argument)));
    delete static_cast<std::shared_ptr<AlarmSounds>*>(argument);
    AlarmSounds& s = *keep;
    s.Sleep(kSoundIdleMs);
    char path[kAlarmSoundPathSize];
    while (s.Running()) {
        bool taken;
        {
            // The lock covers the take alone. Held during playback, it would block CheckQuote for
            // the length of a sound.
            std::lock_guard lock(s.lock);
            taken = s.Take(path);
        }
        if (!taken || !path[0]) {
            s.Sleep(kSoundIdleMs);
            continue;
        }
        const uint32_t start = s.Ticks();
        if (std::strcmp(path, kBeepRequest) == 0)
            ::Beep(kBeepHz, kSoundMinimumMs);
        else
            PlaySoundA(path, nullptr, SND_FILENAME | SND_SYNC);
        // Every request takes its half second, whether it played, failed or was a short file.
        const uint32_t spent = s.Ticks() - start;
        // A sound that took 120 ms is followed by a sleep of 380 ms. The unsigned subtraction
        // above gives the right span even when the tick count wraps to 0 in between.
        if (spent < kSoundMinimumMs) s.Sleep(kSoundMinimumMs - spent);
    }
    return 0;
}

}  // namespace

// One request goes into three queues, and Take empties the first queue before it looks at the
// second. A and B queued together therefore play as A B, A B, A B, not as three A and then three
// B.
void AlarmSounds::Queue(const char* path) {
    for (SoundRequest& request : pool) {
        if (request.refs > 0) continue;
        std::snprintf(request.path, sizeof request.path, "%s", path);
        // The count equals the number of queue slots that point here, so a request with no
        // references is in no queue and may be overwritten. A live request has at most one slot
        // per queue, so while a pool entry is free each queue has a free slot too.
        request.refs = kSoundQueues;
        for (auto& queue : queues)
            for (SoundRequest*& slot : queue)
                if (!slot) {
                    slot = &request;
                    break;
                }
        return;
    }
}

bool AlarmSounds::Take(char (&path)[kAlarmSoundPathSize]) {
    for (auto& queue : queues) {
        SoundRequest* head = queue[0];
        if (!head) continue;
        // Moving the rest down keeps a queue packed from slot 0; that is why a null head means an
        // empty queue and why Queue may use the first null slot as the end.
        std::memmove(queue, queue + 1, sizeof queue[0] * (kSoundPoolSize - 1));
        queue[kSoundPoolSize - 1] = nullptr;
        // The path is copied before the reference is dropped: at 0 the next Queue call may write
        // another path into this request.
        std::memcpy(path, head->path, sizeof path);
        --head->refs;
        return true;
    }
    return false;
}

void AlarmSounds::Clear() {
    std::lock_guard hold(lock);
    std::memset(pool, 0, sizeof pool);
    std::memset(queues, 0, sizeof queues);
}

bool AlarmSounds::Sleep(uint32_t ms) {
    // A test's clock has passed the time already; the short real wait keeps its thread from spinning.
    if (clock && !clock->Pass(ms)) ms = std::min<uint32_t>(ms, 5);
    std::unique_lock hold(wakeLock);
    // The predicate is tested before the wait begins, so a stop that came earlier ends the sleep
    // at once. wait_for returns true when running is false, hence the negation.
    return !wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return !running; });
}

uint32_t AlarmSounds::Ticks() {
    return clock ? clock->Ticks() : GetTickCount();
}

bool AlarmSounds::Running() {
    std::lock_guard hold(wakeLock);
    return running;
}

TAlarm::TAlarm(AlarmFrame* frame, AlarmClock* clock) : frame_(frame) {
    items_.reserve(kMaxAlarmItems);
    Load();
    sounds_.reset(new (std::nothrow) AlarmSounds);
    if (!sounds_) {
        MessageBoxA(nullptr, "内存不足，价格预警系统无法正常运行。  ", "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // Set before the thread starts, because the thread reads the pointer without a lock.
    sounds_->clock = clock;
    StartSoundThread();
}

TAlarm::~TAlarm() {
    StopSoundThread();
    Save();
}

void TAlarm::Load() {
    items_.clear();
    std::string bytes;
    const std::string path = AlarmFilePath();
    // A file that cannot be read leaves an empty list and the switches as they were.
    if (!ReadFileWhole(path, bytes)) return;
    AlarmFileContents contents = ParseAlarmFile(bytes);
    if (!contents.recognised) {
        MoveDamagedFileAside(path.c_str());
        SoundOn = PopupOn = 1;
        return;
    }
    if (contents.hasSwitches) {
        SoundOn = (contents.switches & kAlarmSwitchSound) ? 1 : 0;
        PopupOn = (contents.switches & kAlarmSwitchPopup) ? 1 : 0;
    }
    items_ = std::move(contents.items);
    // The move assignment brings the parsed vector's own buffer, so the room for a full list is
    // reserved again.
    items_.reserve(kMaxAlarmItems);
}

void TAlarm::Save() {
    const uint32_t switches = (SoundOn ? kAlarmSwitchSound : 0) | (PopupOn ? kAlarmSwitchPopup : 0);
    const std::string bytes = BuildAlarmFile(switches, items_);
    ReplaceFileWhole(AlarmFilePath(), bytes.data(), bytes.size());
}

int TAlarm::AddItem(AlarmData& item) {
    if (Count() >= kMaxAlarmItems) return -1;
    item.flags = 0;
    item.triggerTime = {};
    items_.push_back(item);
    Save();
    return Count() - 1;
}

bool TAlarm::RemoveItem(int index) {
    if (!TakeOutForEdit(index)) return false;
    Save();
    return true;
}

bool TAlarm::TakeOutForEdit(int index) {
    if (index < 0 || index >= Count()) return false;
    items_.erase(items_.begin() + index);
    return true;
}

void TAlarm::Clear() {
    items_.clear();
    Save();
}

void TAlarm::SetSwitches(bool sound, bool popup) {
    SoundOn = sound ? 1 : 0;
    PopupOn = popup ? 1 : 0;
    Save();
}

void TAlarm::AppendEdited(const AlarmData& item) {
    items_.push_back(item);
    Save();
}

// An item that has fired keeps its flags and is passed over by later quotes until it is re-armed,
// so a price that hovers at a limit fires once and not on each quote.
void TAlarm::CheckQuote(STKPTR contract, const QuoteRecord* quote) {
    if (!quote || quote->last == 0) return;
    const NAMEITEM* entry = GetNameItem(contract);
    const TMarketData* market = entry ? GetMarket(contract.market) : nullptr;
    if (!market) return;
    // A variety outside the table gives kind 0, for which the fifth threshold is compared with the
    // amount.
    const uint8_t kind = entry->variety < kMaxVarieties ? market->info.varieties[entry->variety].kind : 0;
    const bool interest = ComparesOpenInterest(kind);
    bool triggered = false, defaultSound = false;
    for (AlarmData& item : items_) {
        if (item.flags || item.contract.market != contract.market || item.contract.index != contract.index) continue;
        const float* limit = item.limits;
        uint32_t flags = 0;
        // A divisor of 0 would make every price infinite and fire the upper limit at once: no price test then.
        if ((IsAlarmLimitSet(limit[kLimitPriceUp]) || IsAlarmLimitSet(limit[kLimitPriceDown])) && entry->divisor) {
            // A last of 12350 with a divisor of 100 is 123.5. Both price tests include equality,
            // so a limit of 123.5 fires at that price in either direction.
            const double price = double(quote->last) / double(entry->divisor);
            if (IsAlarmLimitSet(limit[kLimitPriceUp]) && price >= limit[kLimitPriceUp]) flags |= kAlarmPriceUp;
            if (IsAlarmLimitSet(limit[kLimitPriceDown]) && !(price > limit[kLimitPriceDown])) flags |= kAlarmPriceDown;
        }
        if (IsAlarmLimitSet(limit[kLimitCurrentVolume]) && quote->currentVolume >= limit[kLimitCurrentVolume])
            flags |= kAlarmCurrentVolume;
        // The threshold counts in volume units: a total of 50000 with a unit of 100 is compared as
        // 500. A unit of 0 skips the test, as it could not be divided by.
        if (IsAlarmLimitSet(limit[kLimitTotalVolume]) && entry->volumeUnit &&
            quote->totalVolume / entry->volumeUnit >= limit[kLimitTotalVolume])
            flags |= kAlarmTotalVolume;
        if (IsAlarmLimitSet(limit[kLimitInterest]) &&
            (interest ? double(quote->openInterest) : quote->amount) >= limit[kLimitInterest])
            flags |= kAlarmInterestOrAmount;
        if (!flags) continue;
        item.flags = flags;
        GetLocalTime(&item.triggerTime);
        triggered = true;
        if (!SoundOn || !sounds_) continue;
        if (IsSoundFile(item.soundPath)) {
            std::lock_guard lock(sounds_->lock);
            sounds_->Queue(item.soundPath);
        } else {
            // Noted here and queued once after the loop, however many items fall back to the
            // default sound; otherwise a quote that fires many items would fill the pool with
            // copies of it.
            defaultSound = true;
        }
    }
    if (!triggered) return;
    if (sounds_) {
        std::lock_guard lock(sounds_->lock);
        sounds_->Queue(kBeepRequest);
        if (defaultSound) sounds_->Queue(kDefaultSound);
    }
    // The refresh is tried first, whatever PopupOn says. If the triggered window is shown it has
    // been updated and no popup message is posted.
    if (!(views_ && views_->RefreshTriggeredIfShown()) && PopupOn) Post(WM_ALARM_FIRED);
    if (views_) views_->RefillListIfShown();
    // Items that have just fired are no longer in PendingInstruments, so the subscription has to
    // be worked out again.
    Post(WM_UPDATE_SUBSCRIPTION);
}

// Nothing is saved here: the file's records hold neither flags nor trigger times.
void TAlarm::DayReset() {
    bool rearmed = false;
    for (AlarmData& item : items_) {
        rearmed = rearmed || item.flags;
        item.flags = 0;
        item.triggerTime = {};
    }
    if (!rearmed) return;
    if (views_) views_->RefillListIfShown();
    Post(WM_UPDATE_SUBSCRIPTION);
}

// A contract with two armed items appears twice in the result.
std::vector<STKPTR> TAlarm::PendingInstruments() const {
    std::vector<STKPTR> out;
    for (const AlarmData& item : items_)
        if (!item.flags) out.push_back(item.contract);
    return out;
}

void TAlarm::StartSoundThread() {
    if (thread_ || !sounds_) return;
    {
        std::lock_guard hold(sounds_->wakeLock);
        // Must be true before the thread exists, or its first sleep would end at once and its loop
        // would exit without playing.
        sounds_->running = true;
    }
    auto* argument = new std::shared_ptr<AlarmSounds>(sounds_);
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SoundThreadProc, argument, 0, nullptr));
    // No thread took over the holder, so it is deleted here.
    if (!thread_) {
        delete argument;
        return;
    }
    SetThreadPriority(thread_, THREAD_PRIORITY_IDLE);
}

void TAlarm::StopSoundThread() {
    if (!thread_) return;
    {
        // Changing the flag under wakeLock keeps the sleeping thread from testing it just before
        // the change and then missing the notification.
        std::lock_guard hold(sounds_->wakeLock);
        sounds_->running = false;
    }
    sounds_->wake.notify_all();
    // Ends the file playing now; a beep is half a second at most.
    PlaySoundA(nullptr, nullptr, 0);
    // A thread still in a sound after this is left to end by itself: it holds its own share of the queues.
    WaitForSingleObject(thread_, 2000);
    CloseHandle(thread_);
    thread_ = nullptr;
}

void TAlarm::Post(UINT message) {
    HWND window = frame_ ? frame_->FrameWindow() : nullptr;
    if (window) PostMessageA(window, message, 0, 0);
}
