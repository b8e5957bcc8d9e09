// The trading area's window rules: floating rectangle, frame hit test, title, name strip, lock, close and settings.
#include "trading/trade_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/profile.h"
#include "win32/winuser.h"

// Holds the rules of the trading area as functions that take their values from the caller and keep
// no state. Stored layout texts are parsed strictly and fall back to a default rectangle or
// height, so a damaged setting cannot put the area out of reach. Hit codes from TradeAreaHitTest
// feed TradeAreaCursor. SaveTradeLayout writes back the texts that FloatingRect and DockedHeight
// read.
const COLORREF kTradeFrameColors[3] = {RGB(0, 19, 140), RGB(0, 30, 160), RGB(0, 72, 241)};

namespace {

// Four integers separated by commas and nothing else; false for anything malformed or out of int range.
bool ParseFourInts(const char* text, long out[4]) {
    if (!text) return false;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        while (*p == ' ') ++p;
        char* end = nullptr;
        long v = strtol(p, &end, 10);
        // strtol returns its limit on overflow, which this range also rejects. The bound keeps the
        // later sums such as x + w far from overflowing.
        if (end == p || v < -1000000 || v > 1000000) return false;
        out[i] = v;
        p = end;
        while (*p == ' ') ++p;
        if (i < 3) {
            if (*p != ',') return false;
            ++p;
        }
    }
    // Leftover text makes the whole value malformed: "10,20,800,300,5" is refused, not cut to four
    // numbers.
    return *p == 0;
}

// Tests for a GBK pair: lead byte 0x81 to 0xFE, trail byte 0x40 to 0xFE without 0x7F. A lead byte
// at the very end of the text counts as a single byte.
bool DoubleByteAt(const char* s, size_t i, size_t n) {
    auto lead = static_cast<unsigned char>(s[i]);
    return i + 1 < n && lead >= 0x81 && lead <= 0xFE && static_cast<unsigned char>(s[i + 1]) >= 0x40 &&
           static_cast<unsigned char>(s[i + 1]) != 0x7F && static_cast<unsigned char>(s[i + 1]) != 0xFF;
}

}  // namespace

TradeRect FloatingRect(const char* floatPos, int frameWidth, int frameHeight, int splitterMinimum) {
    long v[4];
    if (ParseFourInts(floatPos, v)) {
        long x = v[0], y = v[1], w = v[2], h = v[3];
        // Keeps a part of the area within the frame. In a frame of 1000 by 700, x must be below
        // 970 and y below 650, and both sides must exceed 160.
        if (w > 160 && h > 160 && x + w >= 30 && y + h >= 100 && x + 30 < frameWidth && y + 30 < frameHeight - 20)
            return {int(x), int(y), int(w), int(h)};
    }
    // With a minimum of 218 the height is 269; in a frame of 1200 by 800 that opens at 200,265. A
    // frame narrower than 800 gives a negative x.
    const int h = splitterMinimum + 51;
    return {(frameWidth - 800) / 2, (frameHeight - h) / 2, 800, h};
}

int DockedHeight(const char* wndHeight, int splitterMinimum) {
    if (!wndHeight || !*wndHeight) return splitterMinimum;
    char* end = nullptr;
    long v = strtol(wndHeight, &end, 10);
    if (end == wndHeight || *end || v > 100000) return splitterMinimum;
    // A negative or too small number is well formed and is raised to the minimum here.
    return std::max<int>(int(v), splitterMinimum);
}

int TradeAreaHitTest(int x, int y, int width, int height, bool docked) {
    if (docked) return HTCLIENT;
    const int b = kTradeFrameBorder;
    const bool left = x < b, right = x >= width - b;
    // Top and bottom are tested before the sides so that the corners win. At width 800 the right
    // edge starts at x = 797, and a corner is 3 by 3 pixels.
    if (y < b) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (y >= height - b) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    // The border rows are already gone, so the caption covers y from 3 to 23.
    if (y < kTradeTitleHeight) return HTCAPTION;
    return HTCLIENT;
}

LPCSTR TradeAreaCursor(int hit) {
    switch (hit) {
        case HTCAPTION:
            return IDC_SIZEALL;
        case HTLEFT:
        case HTRIGHT:
            return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM:
            return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return IDC_SIZENWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return IDC_SIZENESW;
        default:
            return nullptr;
    }
}

TradeTitle TradeTitleFor(int linkState, const char* appTitle) {
    const COLORREF red = RGB(255, 0, 0);
    if (linkState == -1) return {"交易服务器已断开。正在自动重连，请等待...", red};
    if (linkState == -2) return {"您已被交易服务器断开。", red};
    // Any other negative state counts as a failed login, so the two specific codes must be tested
    // before this.
    if (linkState < 0) return {"重新登录时出现错误。", red};
    std::string title = appTitle ? appTitle : "";
    if (title.size() > 63) {
        // Cut at a character boundary so a double-byte character is never split.
        size_t i = 0;
        while (i < title.size()) {
            size_t step = DoubleByteAt(title.c_str(), i, title.size()) ? 2 : 1;
            // The limit is 63 bytes, not characters: a double-byte character starting at offset 62
            // is dropped whole and the title ends at 62 bytes.
            if (i + step > 63) break;
            i += step;
        }
        title.resize(i);
    }
    return {title, RGB(255, 255, 255)};
}

std::vector<std::string> InvestorNamePieces(const char* name) {
    std::vector<std::string> pieces;
    if (!name) return pieces;
    const size_t n = strlen(name);
    // One piece a character: an ASCII letter in a name must not take half of the Chinese character after it.
    for (size_t i = 0; i < n;) {
        size_t step = DoubleByteAt(name, i, n) ? 2 : 1;
        pieces.emplace_back(name + i, step);
        i += step;
    }
    // The blank becomes a piece of its own, so such a name yields three pieces, and
    // InvestorNamePieceY must be given that count.
    if (pieces.size() == 2) pieces.insert(pieces.begin() + 1, " ");
    return pieces;
}

int InvestorNamePieceY(int stripBottom, int pieces, int k, bool sideBySide) {
    // Lines are 14 pixels apart and counted up from the bottom. With a bottom of 200 and three
    // pieces, k = 0 gives 140 and k = 2 gives 168; side by side, both move up by 18.
    return stripBottom - (pieces - k) * 14 - (sideBySide ? 36 : 18);
}

bool AutoLockDue(bool locked, TradingPage page, int autoLockMinutes, uint32_t idleMs) {
    // Zero or negative minutes switch the lock off. The product is formed in 64 bits because large
    // settings exceed 32 bits; 5 minutes are 300000 ms.
    return !locked && TradingLoggedIn(page) && autoLockMinutes > 0 &&
           uint64_t{idleMs} >= uint64_t(autoLockMinutes) * 60000;
}

bool CloseAsks(bool autoRelogin, TradingPage page) {
    return !autoRelogin && TradingLoggedIn(page);
}

bool TradePasswordMatches(const char* entered, const char* session) {
    if (!entered || !session) return false;
    const size_t a = strlen(entered), b = strlen(session);
    const size_t n = std::max(a, b);
    unsigned char diff = a == b ? 0 : 1;
    // Runs to the longer length and collects differences instead of returning at the first one.
    // Null on either side has already been refused.
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = i < a ? static_cast<unsigned char>(entered[i]) : 0;
        unsigned char y = i < b ? static_cast<unsigned char>(session[i]) : 0;
        diff |= x ^ y;
    }
    return diff == 0;
}

std::string InvestorConsignFile(const std::string& userPath, const std::string& investor) {
    return userPath + investor + "\\Consign.ini";
}

std::string UserConsignFile(const std::string& userPath) {
    return userPath + "Consign.ini";
}

bool SaveTradeLayout(const TradeLayoutSave& save) {
    // The record must still say visible, so its values have to be taken before the area is hidden.
    if (save.investor.empty() || !save.visible) return false;
    const std::string investorFile = InvestorConsignFile(save.userPath, save.investor);
    char text[64];
    // One geometry key is written per save, so the docked height survives a save while floating
    // and the reverse. The height also goes to the user folder's file; the floating rectangle does
    // not.
    if (save.docked) {
        snprintf(text, sizeof text, "%i", std::max(save.area.height, save.splitterMinimum));
        WritePrivateProfileStringA("UI", "WndHeight", text, investorFile.c_str());
        WritePrivateProfileStringA("UI", "WndHeight", text, UserConsignFile(save.userPath).c_str());
    } else {
        snprintf(text, sizeof text, "%i,%i,%i,%i", save.area.x, save.area.y, save.area.width, save.area.height);
        WritePrivateProfileStringA("UI", "FloatPos", text, investorFile.c_str());
    }
    WritePrivateProfileStringA("UI", "HideTradePanel", save.collapsed ? "1" : "0", investorFile.c_str());
    snprintf(text, sizeof text, "%i", KeptListShare(save.share, false));
    WritePrivateProfileStringA("UI", "PPercent", text, investorFile.c_str());
    snprintf(text, sizeof text, "%i", KeptListShare(save.shareWidth, true));
    WritePrivateProfileStringA("UI", "PPercentWidth", text, investorFile.c_str());
    snprintf(text, sizeof text, "%i", save.orderTag);
    WritePrivateProfileStringA("UI", "OrderTag", text, investorFile.c_str());
    return true;
}

// SaveTradeLayout does not store the dock state, so a change of it needs this separate write.
void WriteFloatUI(const std::string& investorFile, bool floating) {
    WritePrivateProfileStringA("Script", "FloatUI", floating ? "1" : "0", investorFile.c_str());
}
