// The charts' one invalidation entry: what changed is noted, and one message draws it all once the queue turns, at
// most once a screen frame.
#pragma once

#include <chrono>
#include <cstdint>

#include "win32/win32.h"

// The chart to itself, behind the messages that changed it: the picture, the window and the information box take
// what they brought. 0, 0. Posted.
constexpr UINT WM_CHART_RENDER = WM_APP + 0x51;
// The chart's timer that holds a render to the end of the frame of the last one (WM_TIMER's id).
constexpr UINT_PTR kChartRenderTimer = 0x4352;

// What a chart has noted to draw (its own flags) and whether the message that draws it is on its way, so a burst of
// changes (one packet of the feed, a backlog of keys on a loaded machine) costs one render. A paced queue renders the
// feed's changes of the newest bar at most once a screen frame (the screen takes one at most thirty times a second):
// such a change within a frame of the last render waits for that frame's end on a timer, so a feed of hundreds of
// packets a second costs thirty renders, and input never waits behind renders no frame shows.
class ChartRenderQueue {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame = std::chrono::milliseconds(33);

    ChartRenderQueue() = default;
    // Paced to a frame of that length.
    explicit ChartRenderQueue(Clock::duration frame) : frame_(frame) {}

    // Notes what changed and posts the message to the window, or times it to the frame's end, unless one is on its
    // way there; false when none is (no window yet, or the post failed): the caller draws now.
    bool Note(uint8_t what, HWND window);
    // What is noted, taken for drawing: the frame counts from a render of something noted.
    uint8_t Take() {
        const uint8_t taken = due;
        due = 0;
        if (taken) rendered = Clock::now();
        return taken;
    }
    // The message or the frame's timer came: the next change posts another.
    void Arrived();
    bool Posted() const { return posted; }
    // Whether a window message is the render this queue is waiting for.
    static bool IsRender(UINT msg, WPARAM wParam) {
        return msg == WM_CHART_RENDER || (msg == WM_TIMER && wParam == kChartRenderTimer);
    }

    uint8_t due = 0;

  private:
    bool posted = false;
    bool timed = false;
    HWND window = nullptr;
    Clock::duration frame_ = Clock::duration::zero();
    Clock::time_point rendered{};
};
