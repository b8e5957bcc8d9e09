// The globals the start-up settles for every layer: the theme, the data-series limit, the switches of the main
// frame and order entry, the night-session trade rule, the current time from the system clock and the shared bar
// buffer.
#pragma once

#include <cstdint>

// Settings loaded at start-up; the GUI thread's.
extern int LastTheme;
extern int MaxDataRecords;
extern int OnlineSrvMode;
extern int GrapPriceMode;
extern bool ResortTrade;
extern int BeginMinute;
// Set while a modal dialog of the main window (or the login form) is shown: the application message hook then
// ignores hot keys, and the alarm window stays behind. GUI thread only.
extern uint8_t HotKeysBlocked;
extern uint8_t ModalDialogActive;
// The quote boards' display options, set by the main frame after the login: the row style bits, the zoom level
// and its factor (2.0 when zoomed).
extern int BoardRowStyle;
extern int BoardZoomLevel;
extern float BoardZoomFactor;
// Set while the user scrolls a board (scroll-bar drag, paging keys held) or steps a trend chart through
// contracts: the subscription is renewed once, by whoever clears it, when the gesture ends.
extern uint8_t ScrollingInProgress;

// MaxDataRecords from Setting.ini [Parameter], default 15000.
void LoadMaxDataRecords();
// The theme, the data-series limit, that theme's colours and fonts, the chart period order and the hot keys.
void LoadStyleSettings();
// OnlineSrvMode, GrapPriceMode, ResortTrade and BeginMinute.
void LoadStartSwitches();
// CurrentPackedTime from the system clock's UTC time, to the minute.
void SetNowFromSystemClock();

// MaxDataRecords × 48 + 100 bytes from the guarded heap, taken at the first call and kept; null when the heap
// refuses (the next call tries again). Main thread only.
uint8_t* GetBarScratchBuffer();
void FreeBarScratchBuffer();
