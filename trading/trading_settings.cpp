// The trading settings record and its reading from the account's Consign.ini.
#include "trading/trading_settings.h"

#include <cstdio>
#include <cstdlib>

#include "core/order_codes.h"
#include "trading/trade_layout.h"
#include "win32/profile.h"

// Reads the trading options from the account's file into one record, with built-in defaults and,
// for a few keys, the seat's file behind them. Reader hides whether a file exists, so the reading
// code is the same with or without one. Once the values are in, those that pick from a list are
// forced into range and each correction can be reported to the caller. OrderPanelMode is an input
// here: it must be set in the record before the read, because a flag is derived from it.
TradingSettings TradingOptions;

namespace {

// A null file makes each read return its default, which is how a login without a settings or seat
// file still gets a full record.
struct Reader {
    const char* file;
    int Int(const char* section, const char* key, int def) const {
        // The default covers a missing key only; a key whose text does not begin with a number
        // reads as 0.
        return file ? int(GetPrivateProfileIntA(section, key, def, file)) : def;
    }
    bool Bool(const char* section, const char* key, int def) const { return Int(section, key, def) != 0; }
    std::string Text(const char* section, const char* key, const char* def, size_t size) const {
        if (!file) return def;
        std::string buffer(size, '\0');
        DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), DWORD(size), file);
        // The call returns the length without the closing zero, so this cuts off the unused part
        // of the buffer. A size of 32 holds at most 31 characters; longer text is cut.
        buffer.resize(n);
        return buffer;
    }
};

// Keys used as indices into a list of choices: a value outside low..high would pick past the list.
void Clamp(int& value, const char* key, int low, int high, std::vector<std::string>* clamped) {
    if (value >= low && value <= high) return;
    // For a range of 0 to 3, a value of 7 becomes 3 and -1 becomes 0. The original value is
    // overwritten last because the log text quotes both numbers.
    const int kept = value < low ? low : high;
    if (clamped) {
        char text[128];
        snprintf(text, sizeof text, "1|参数%s=%i超出范围，按%i使用", key, value, kept);
        clamped->push_back(text);
    }
    value = kept;
}

}  // namespace

void ReadTradingSettings(TradingSettings& s, const char* accountFile, const char* seatFile, int tradeSystemKind,
                         std::vector<std::string>* clamped) {
    const Reader a{accountFile}, seat{seatFile};
    // The inner read supplies the default of the outer one: the account's key wins, then the
    // seat's, then 0.
    s.HideTradePanel = a.Int("UI", "HideTradePanel", seat.Int("UI", "HideTradePanel", 0));
    // Read as text and converted to a 64-bit number, then KeptListShare brings it within the list
    // area's limits before it is stored as an int. Text that is no number converts to 0 and goes
    // the same way.
    s.PPercent = KeptListShare(atoll(a.Text("UI", "PPercent", "500000", 32).c_str()), false);
    s.PPercentWidth = KeptListShare(atoll(a.Text("UI", "PPercentWidth", "500000", 32).c_str()), true);
    s.Left = a.Bool("UI", "Left", 0);
    s.LayOut1 = a.Int("UI", "LayOut1", 0);
    s.LayOut2 = a.Int("UI", "LayOut2", 1);
    s.FloatUI = a.Bool("Script", "FloatUI", seat.Int("Script", "FloatUI", 0));
    s.FloatUIAutoHide = a.Bool("Script", "FloatUIAutoHide", seat.Int("Script", "FloatUIAutoHide", 1));
    s.QuickDeal = a.Bool("Script", "QuickDeal", seat.Int("Script", "QuickDeal", 1));
    s.Alpha = a.Int("Script", "Alpha", 0);
    // Not a key of the file: it follows the panel mode already in the record, so the two agree
    // after each read.
    s.KeyboardOrderMode = s.OrderPanelMode == kOrderPanelB;
    s.ExpressOrder = a.Bool("Config", "ExpressOrder", 0);
    // The file holds an offset, not the flag character: 0 gives kHedgeSpeculation and 1 the
    // character after it.
    s.HedgeFlag = char(kHedgeSpeculation + a.Int("Config", "HedgeFlag", 0));
    s.DirectCancelOrder = a.Bool("Script", "DirectCancelOrder", 1);
    s.ClickOrderToClose = a.Bool("Script", "ClickOrderToClose", 1);
    s.FastClosePosition = a.Bool("Script", "FastClosePosition", 0);
    s.ResetUI = a.Bool("Script", "ResetUI", 1);
    s.ResetToNow = a.Bool("Script", "ResetToNow", 0);
    s.ResetToOpen = a.Bool("Script", "ResetToOpen", 1);
    s.UseLastClose = a.Bool("Script", "UseLastClose", 0);
    s.StopLPrice = a.Int("Script", "StopLPrice", 0);
    s.StopPPrice = a.Int("Script", "StopPPrice", 0);
    s.StopExpiredDefault = a.Int("Script", "StopExpiredDefault", 1);
    s.StopTriggerMethodL = a.Int("Script", "StopTriggerMethodL", 0);
    s.StopTriggerMethodP = a.Int("Script", "StopTriggerMethodP", 1);
    s.ReInputOrder = a.Bool("Script", "ReInputOrder", 1);
    s.ReInputOrderS = a.Bool("Script", "ReInputOrderS", 1);
    s.ActionOnLimit = a.Bool("Script", "ActionOnLimit", 0);
    s.ActionOnLimitS = a.Bool("Script", "ActionOnLimitS", 0);
    s.SyncContract = a.Bool("Script", "SyncContract", 1);
    s.PlayDealSound = a.Bool("Script", "PlayDealSound", 0);
    s.DealSound = a.Text("Script", "DealSound", ".\\成交.wav", 260);
    // For a kind above 1 the account's key is not even read, so whatever the file says the result
    // is 2.
    s.Autopending1 = tradeSystemKind > 1 ? 2 : a.Int("Script", "Autopending1", 0);
    s.ManualOffset = a.Int("Script", "ManualOffset", 0);
    s.FocusInputOrder = a.Int("Script", "FocusInputOrder", 3);
    s.TimeOut = a.Int("Script", "TimeOut", 5);
    // The default is the TimeOut just read, so this line must stay below it: TimeOut=8 with no
    // TimeOutS gives 8 for both.
    s.TimeOutS = a.Int("Script", "TimeOutS", s.TimeOut);
    s.PriceOffset = a.Int("Script", "PriceOffset", 0);
    s.PriceOffsetS = a.Int("Script", "PriceOffsetS", s.PriceOffset);
    // Falls back to PriceOffset, not to PriceOffsetS: with PriceOffset=2, PriceOffsetS=4 and no
    // key of its own, it becomes 2.
    s.PriceOffsetSSell = a.Int("Script", "PriceOffsetSSell", s.PriceOffset);
    s.StopTrigger = a.Int("Script", "StopTrigger", 2);
    s.StopTriggerP = a.Int("Script", "StopTriggerP", 1);
    s.DefaultPrice = a.Int("Script", "DefaultPrice", 0);
    s.RefreshPrice = a.Bool("Script", "RefreshPrice", 0);
    s.AutoLockSystem = a.Int("Script", "AutoLockSystem", 0);
    s.AutoAdjustPrice = a.Int("Script", "AutoAdjustPrice", 0);
    s.AutoCancleOrder = a.Bool("Script", "AutoCancleOrder", 0);
    s.OrderColor = a.Int("Script", "OrderColor", 0);
    s.OrderTag = a.Int("UI", "OrderTag", 10);

    // One row per option that selects a list entry. The pointer leads into the record being
    // filled, so clamping changes the option itself; options without a row keep the number read.
    struct Range {
        int* value;
        const char* key;
        int low, high;
    };
    // Runs after the reads, since it would otherwise be undone by them. A new option used as an
    // index needs a row here with the bounds of its list.
    for (const Range& r :
         {Range{&s.LayOut1, "LayOut1", 0, 3}, Range{&s.LayOut2, "LayOut2", 0, 3},
          Range{&s.StopLPrice, "StopLPrice", 0, 3}, Range{&s.StopPPrice, "StopPPrice", 0, 3},
          Range{&s.StopExpiredDefault, "StopExpiredDefault", 0, 1},
          Range{&s.StopTriggerMethodL, "StopTriggerMethodL", 0, 1},
          Range{&s.StopTriggerMethodP, "StopTriggerMethodP", 0, 1}, Range{&s.Autopending1, "Autopending1", 0, 2},
          Range{&s.DefaultPrice, "DefaultPrice", 0, 1}, Range{&s.OrderColor, "OrderColor", 0, 2}})
        Clamp(*r.value, r.key, r.low, r.high, clamped);
}

COLORREF OrderPanelColour(int orderColor) {
    // COLORREF keeps blue in the high byte and red in the low one: 0xEED6CD is red CD, green D6,
    // blue EE, a light blue. Values other than 0 and 1 give the grey.
    return orderColor == 0 ? 0xFFFFFF : orderColor == 1 ? 0xEED6CD : 0xC2C1C3;
}
