// The trading settings: one record for every option the account's own Consign.ini gives the trading area, read at
// each login and kept until the next, with the order-panel mode the login chose.
#pragma once

#include <string>
#include <vector>

#include "core/order_codes.h"
#include "win32/wintypes.h"

// The order panel the trading area shows, as the settings keep it.
enum OrderPanelKind : int {
    kOrderPanelA = 0,      // 普通
    kOrderPanelB = 1,      // 键盘下单
    kQuickOrderStrip = 2,  // 快单手
    kArbitragePanel = 3,   // 套利
};

struct TradingSettings {
    // [UI]
    int HideTradePanel = 0;
    int PPercent = 500000, PPercentWidth = 500000;
    bool Left = false;
    int LayOut1 = 0, LayOut2 = 1;
    int OrderTag = 10;
    // [Script] and [Config]
    bool FloatUI = false, FloatUIAutoHide = true, QuickDeal = true;
    int Alpha = 0;
    bool ExpressOrder = false;
    // The hedge flag of panel orders: kHedgeSpeculation, kHedgeArbitrage, kHedgeHedging. Read at login, then set back
    // to '1' by the login itself; the panels change it in memory only.
    char HedgeFlag = kHedgeSpeculation;
    bool DirectCancelOrder = true, ClickOrderToClose = true, FastClosePosition = false;
    bool ResetUI = true, ResetToNow = false, ResetToOpen = true, UseLastClose = false;
    int StopLPrice = 0, StopPPrice = 0, StopExpiredDefault = 1, StopTriggerMethodL = 0, StopTriggerMethodP = 1;
    bool ReInputOrder = true, ReInputOrderS = true, ActionOnLimit = false, ActionOnLimitS = false;
    bool SyncContract = true, PlayDealSound = false;
    std::string DealSound = ".\\成交.wav";
    int Autopending1 = 0, ManualOffset = 0, FocusInputOrder = 3;
    int TimeOut = 5, TimeOutS = 5, PriceOffset = 0, PriceOffsetS = 0, PriceOffsetSSell = 0;
    int StopTrigger = 2, StopTriggerP = 1;
    int DefaultPrice = 0;  // an order price kind: 0 the opposite price, 1 the resting price …
    bool RefreshPrice = false;
    int AutoLockSystem = 0, AutoAdjustPrice = 0;
    bool AutoCancleOrder = false;
    int OrderColor = 0;

    int OrderPanelMode = kOrderPanelA;  // an OrderPanelKind
    bool KeyboardOrderMode = false;     // exactly when OrderPanelMode is 1
};

// The process's one record. Main thread only.
extern TradingSettings TradingOptions;

// Reads the account's settings file (null: none, every key at its default); a key the table takes from the seat's
// file (HideTradePanel, FloatUI, FloatUIAutoHide, QuickDeal) defaults to that file's value. The shares are kept
// within the list area's limits; Autopending1 is 2 for a trading-system kind above 1. A key that picks an entry of a
// list is brought into the list's range, and each such key adds one trading-log text to clamped. The mode and its
// flag are left as they are.
void ReadTradingSettings(TradingSettings& s, const char* accountFile, const char* seatFile, int tradeSystemKind,
                         std::vector<std::string>* clamped = nullptr);

// The colour of the quick-order panels for OrderColor.
COLORREF OrderPanelColour(int orderColor);
