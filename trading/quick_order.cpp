// The quick-order panel's rules.
#include "trading/quick_order.h"

#include <cmath>
#include <cstdio>

#include "core/common_calculator.h"
#include "core/whole_number.h"
#include "trading/order_entry.h"

// Only the sign of step matters, and 0 steps up. A text that is no price starts from the last
// quote, or from 0 without one, and 0 is not stepped.
std::string QuickOrderPriceStep(const std::string& priceText, int step, double tick, const PanelQuote& quote) {
    double p = 0;
    if (!ParseWholeDecimal(priceText.c_str(), p) || !(p > 0.0001)) {
        p = 0;
        if (quote.quote && quote.quote->last != InvalidQuoteValue)
            p = double(quote.quote->last) / double(quote.divisor ? quote.divisor : 1);
    }
    if (p > 0.0001 && tick > 0) {
        if (step < 0) {
            // Truncation puts an off-grid price on the tick grid: with tick 0.2, 10.3 goes down to
            // 10.0 and up to 10.4. The small addend keeps a quotient such as 49.9999999 from
            // losing a whole tick.
            p = std::trunc((p - tick) / tick + 0.000001) * tick;
            // One tick is the floor, so stepping down never reaches zero.
            if (!(p > tick)) p = tick;
        } else {
            p = std::trunc((p + tick) / tick + 0.000001) * tick;
        }
    }
    char text[64];
    snprintf(text, sizeof text, "%.*f", quote.decimals < 0 ? 0 : quote.decimals, p + 0.00001);
    return text;
}

std::string QuickOrderItemText(const EArray<OptionShortcut>& shortcuts, int slot, const char* word) {
    char key = 0;
    FindOptionShortcut(shortcuts, slot, key, nullptr);
    if (!key) return word;
    return std::string(1, key) + "." + word;
}

void StoreOverPriceTicks(EArray<OptionShortcut>& shortcuts, int row, int32_t ticks) {
    for (int slot : {row == 1 ? 5 : 6, row == 1 ? 7 : 8}) {
        char key = 0;
        // The key is read first because the setter takes key and ticks together; the slot's key is
        // written back unchanged.
        FindOptionShortcut(shortcuts, slot, key, nullptr);
        SetOptionShortcut(shortcuts, slot, key, ticks);
    }
}

int32_t WholeNumberOr(const std::string& text, int32_t fallback) {
    int32_t value = fallback;
    return ParseWholeNumber(text.c_str(), INT32_MIN, INT32_MAX, value) ? value : fallback;
}

// Null means both values are usable. The price is checked first, so its message wins when both
// texts are bad.
const char* QuickOrderRefusal(const std::string& priceText, const std::string& volumeText, double& price, int& volume) {
    if (!TypedPrice(priceText, price)) return "请填入正确的下单价格。  ";
    if (!ParseWholeNumber(volumeText.c_str(), int32_t(1), INT32_MAX, volume)) return "请填入正确的下单数量。  ";
    return nullptr;
}
