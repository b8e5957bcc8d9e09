// The quick-order panel's rules (快单手, order panel mode 2): the price step of its spin, the texts of its direction
// and offset items by their keys, the over-price tick values written into the shortcut list, and the checks of 下单
// and 查询.
#pragma once

#include <cstdint>
#include <string>

#include "core/earray.h"
#include "trading/trade_shortcuts.h"

struct PanelQuote;

// The price edit after one step of the spin (+1 up, -1 down): from the typed price or, without one, the last price;
// down never goes below one tick. The text has the contract's decimals; "0.0" style when there is no price at all.
std::string QuickOrderPriceStep(const std::string& priceText, int step, double tick, const PanelQuote& quote);

// "%c.买入" with the key of the shortcut, else the bare word.
std::string QuickOrderItemText(const EArray<OptionShortcut>& shortcuts, int slot, const char* word);

// The tick value of a row written into both of its shortcuts (5 and 7 for row 1, 6 and 8 for row 2), their keys
// kept; the file saved.
void StoreOverPriceTicks(EArray<OptionShortcut>& shortcuts, int row, int32_t ticks);

// The whole text as a whole number; fallback otherwise.
int32_t WholeNumberOr(const std::string& text, int32_t fallback);

// 下单's checks: the price counts above 0.0001 and the volume from 1, each as a whole-text number. Empty when the
// order may go; else the refusal text.
const char* QuickOrderRefusal(const std::string& priceText, const std::string& volumeText, double& price, int& volume);
