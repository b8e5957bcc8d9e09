// The charts' one invalidation entry: what changed is noted, and one message draws it all once the queue turns.
#pragma once

#include <cstdint>

#include "win32/win32.h"

// The chart to itself, behind the messages that changed it: the picture, the window and the information box take
// what they brought. 0, 0. Posted.
constexpr UINT WM_CHART_RENDER = WM_APP + 0x51;

// What a chart has noted to draw (its own flags) and whether the message that draws it is on its way, so a burst of
// changes (one packet of the feed, a backlog of keys on a loaded machine) costs one render.
class ChartRenderQueue {
  public:
    // Notes what changed and posts the message to the window unless one is on its way there; false when none is
    // (no window yet, or the post failed): the caller draws now.
    bool Note(uint8_t what, HWND window);
    // What is noted, taken for drawing.
    uint8_t Take() {
        const uint8_t taken = due;
        due = 0;
        return taken;
    }
    // The message came: the next change posts another.
    void Arrived() { posted = false; }
    bool Posted() const { return posted; }

    uint8_t due = 0;

  private:
    bool posted = false;
    HWND window = nullptr;
};
