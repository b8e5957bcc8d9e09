// The trading area as a window inside the main frame: its floating rectangle and docked height, the frame's hit test
// and cursors, the title line and the investor's name on the title buttons' strip, the lock and close rules, and the
// one writer of the area's layout settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trading/trade_layout.h"
#include "trading/trading_page.h"
#include "win32/wintypes.h"

// The floating area's border and title bar, and the smallest size it may be dragged to.
constexpr int kTradeFrameBorder = 3;
constexpr int kTradeTitleHeight = 24;
constexpr int kTradeMinWidth = 320;
constexpr int kTradeMinHeight = 265;

// The rectangle a floating area opens at, from the stored FloatPos "%i,%i,%i,%i" in the main frame's client
// coordinates. A text that is malformed, too small or lies outside the frame gives 800 by the order panels' height +
// 51, centred.
TradeRect FloatingRect(const char* floatPos, int frameWidth, int frameHeight, int splitterMinimum);
// The docked height from the stored WndHeight: never below the order panels' height; malformed or out of range, that.
int DockedHeight(const char* wndHeight, int splitterMinimum);

// The hit code of a point in the floating area's client coordinates (HTCAPTION over the title bar, the edges and
// corners within the border); docked, always HTCLIENT.
int TradeAreaHitTest(int x, int y, int width, int height, bool docked);
// The cursor for a hit code of the frame, or null when the code is left to the default.
LPCSTR TradeAreaCursor(int hit);

// The title line of the floating area: the link state's red warning, or the application title in white.
struct TradeTitle {
    std::string text;
    COLORREF color;
};
TradeTitle TradeTitleFor(int linkState, const char* appTitle);
// The three frames drawn inward, dark to light, and the band under the title text.
extern const COLORREF kTradeFrameColors[3];
constexpr int kTradeBandHeight = 21;

// The investor's name on the strip of title buttons, one character a line, a two-character name spaced by a blank
// line; the y of each piece above the strip's bottom, higher when the lists stand side by side.
std::vector<std::string> InvestorNamePieces(const char* name);
int InvestorNamePieceY(int stripBottom, int pieces, int k, bool sideBySide);

// The automatic lock: only on the trading pages, after AutoLockSystem minutes without input.
bool AutoLockDue(bool locked, TradingPage page, int autoLockMinutes, uint32_t idleMs);
// Closing trading asks first only from the trading pages and not while the dispatcher logs in again by itself.
bool CloseAsks(bool autoRelogin, TradingPage page);
// The unlock password compared in time independent of where the texts differ.
bool TradePasswordMatches(const char* entered, const char* session);

// What hiding the area (and the frame's close) stores for the investor.
struct TradeLayoutSave {
    std::string userPath;  // the user folder, ending in a separator
    std::string investor;  // nothing is stored without one
    bool visible = false;  // Panel7
    bool docked = true;
    TradeRect area;  // Panel7 in the main frame's client coordinates
    int splitterMinimum = 218;
    bool collapsed = false;
    int share = 500000, shareWidth = 500000;
    int orderTag = 10;
};
// The investor's "%s%s\\Consign.ini" and the user folder's "%sConsign.ini".
std::string InvestorConsignFile(const std::string& userPath, const std::string& investor);
std::string UserConsignFile(const std::string& userPath);
// True when it wrote anything.
bool SaveTradeLayout(const TradeLayoutSave& save);
// The float button's record of the dock state, section Script.
void WriteFloatUI(const std::string& investorFile, bool floating);
