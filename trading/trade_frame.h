// What the trading area asks of the main frame. The frame implements it; the area never reaches the frame's form.
#pragma once

#include "win32/wintypes.h"

class AccountPagesView;
class TradeEventsView;
class TradeLabelsView;
class TradeListsView;

class TradeFrame {
  public:
    virtual ~TradeFrame() = default;
    // The window that holds the trading panels (null while it is not made).
    virtual HWND AreaWindow() const = 0;
    // The main frame's window: the broker library posts its events there, and it owns the trading error boxes.
    virtual HWND FrameWindow() const = 0;
    // Renews the real-time subscription (a position line came or went).
    virtual void UpdateSubscription(bool incremental) = 0;
    // The list views and the account pages' controls, handed to the area when it is made; they outlive it.
    virtual TradeListsView& ListsView() = 0;
    virtual AccountPagesView& AccountView() = 0;
    // Condition orders fired by themselves: the page that lists them shows what is left.
    virtual void ConditionOrdersFired() = 0;
    // The area's message labels, handed to the area when it is made; they outlive it.
    virtual TradeLabelsView& LabelsView() = 0;
    // The controls the trading events work on, handed to the area when it is made; they outlive it.
    virtual TradeEventsView& EventsView() = 0;
};
