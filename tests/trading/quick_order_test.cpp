// The quick-order panel's rules: the price spin's step from the typed price or the last price, the item texts by
// their keys, and the checks 下单 makes of its price and volume.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marketdata/quote_record.h"
#include "trading/order_entry.h"
#include "trading/quick_order.h"

namespace {

struct StepCase {
    const char* typed;
    int step;
    double tick;
    int32_t last;  // in thousandths; 0 none
    int decimals;
    const char* shown;
};

TEST(QuickOrderPriceStep, StepsTheTypedPriceOrTheLastAndNeverGoesBelowOneTick) {
    const StepCase cases[] = {
        {"3500.2", 1, 0.2, 0, 1, "3500.4"},    // up one tick from the typed price
        {"3500.2", -1, 0.2, 0, 1, "3500.0"},   // down one tick
        {"", 1, 1, 3499000, 0, "3500"},        // no price typed: from the last
        {"3500x", -1, 1, 3499000, 0, "3498"},  // a text that is not wholly a number counts as none
        {"", 1, 0.2, 0, 1, "0.0"},             // no price and no last
        {"0.2", -1, 0.2, 0, 1, "0.2"},         // one tick is the floor
        {"0.3", -1, 0.2, 0, 1, "0.2"},
    };
    for (const StepCase& c : cases) {
        QuoteRecord q;
        memset(&q, 0, sizeof q);
        q.last = c.last;
        PanelQuote pq;
        pq.quote = &q;
        pq.divisor = 1000;
        pq.decimals = c.decimals;
        EXPECT_EQ(QuickOrderPriceStep(c.typed, c.step, c.tick, pq), c.shown) << c.typed << " " << c.step;
    }
}

TEST(QuickOrderItemText, AKeyPrefixesTheWordAndAKeylessShortcutGivesTheBareWord) {
    EArray<OptionShortcut> shortcuts;
    shortcuts.Add(OptionShortcut{0, 'B', {}, 0});
    shortcuts.Add(OptionShortcut{1, 0, {}, 0});
    EXPECT_EQ(QuickOrderItemText(shortcuts, 0, "买入"), "B.买入");
    EXPECT_EQ(QuickOrderItemText(shortcuts, 1, "卖出"), "卖出");
    EXPECT_EQ(QuickOrderItemText(shortcuts, 2, "订立"), "订立") << "no shortcut at all";
}

struct RefusalCase {
    const char* price;
    const char* volume;
    const char* refusal;  // null: the order may go
};

TEST(QuickOrderRefusal, APriceAboveZeroAndAVolumeFromOneEachAsAWholeNumber) {
    const RefusalCase cases[] = {
        {"3500.2", "3", nullptr},
        {"0", "1", "请填入正确的下单价格。  "},
        {"0.0001", "1", "请填入正确的下单价格。  "},
        {"3500x", "1", "请填入正确的下单价格。  "},
        {"", "1", "请填入正确的下单价格。  "},
        {"3500", "0", "请填入正确的下单数量。  "},
        {"3500", "2x", "请填入正确的下单数量。  "},
        {"3500", "", "请填入正确的下单数量。  "},
    };
    for (const RefusalCase& c : cases) {
        double price = 0;
        int volume = 0;
        const char* refusal = QuickOrderRefusal(c.price, c.volume, price, volume);
        EXPECT_STREQ(refusal, c.refusal) << c.price << " " << c.volume;
        if (!c.refusal) {
            EXPECT_DOUBLE_EQ(price, 3500.2);
            EXPECT_EQ(volume, 3);
        }
    }
}

}  // namespace
