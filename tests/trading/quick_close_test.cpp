// The quick operations: which positions and filled opening orders each takes, the steps it queues (direction,
// offset, volume, description, the reverse's depending second step), and what it says when nothing can be done.
#include "trading/quick_close.h"

#include "tests/trading/auto_orders_fixture.h"

namespace {

using namespace autotest;

// Fixture for the quick operations. A test puts positions or orders into the stores behind area_,
// calls Quick(), then compares the script queue, flattened to text by Steps(), with the expected
// string. Refusals and questions are read from the message boxes instead.
class QuickCloseTest : public AutoOrdersFixture {
  protected:
    // The base set-up comes first because the lines after it already work through area_.
    void SetUp() override {
        AutoOrdersFixture::SetUp();
        area_->Events().Session().AutoOrdersArmed = false;  // the quick operations do not depend on it
        Tick(3100, 3099, 3101);
    }
    // Each queued step as "description dir offset volume depends".
    std::string Steps() {
        std::string text;
        const EArray<OrderScript>& q = area_->Scripts().Queue();
        for (int i = 0; i < q.GetCount(); ++i) {
            const OrderScript& s = q.GetItems()[i];
            char one[320];
            // The two flags are printed as characters and run together, so "13 3 0" reads as
            // direction '1', offset '3', volume 3, not dependent. A step longer than 319 bytes
            // would be cut here and fail the comparison.
            snprintf(one, sizeof one, "%s %c%c %d %d;", s.description, s.direction, s.offsetFlag, s.volume,
                     s.dependsOnPrevious);
            text += one;
        }
        return text;
    }
    // Stores an order in which the fields not set below are zero, and returns what Add gives back,
    // which the tests pass to OnOrders as the order's index.
    int AddOrder(char direction, char offset, char status, int volume, int traded) {
        CVexaOrderField o;
        memset(&o, 0, sizeof o);
        strcpy(o.code, "rb2510");
        strcpy(o.exchangeId, "SHFE");
        o.direction = direction;
        o.offsetFlag = offset;
        o.hedgeFlag = '1';
        o.orderStatus = status;
        o.volume = volume;
        o.tradedVolume = traded;
        return area_->Stores().orders.Add(o);
    }
    QuickClose& Quick() { return area_->Quick(); }
};

// The closable volume is held minus frozen: 5 held with 2 frozen closes 3. A long ('2') closes
// with direction '1', a short ('3') with '0'. Part 2 gives offset '3', parts 0 and 1 give '1'.
// Reverse opens the same 3 units it closes, while lock opens the full 5 on the opposite side.
TEST_F(QuickCloseTest, PositionOperationsQueueTheirSteps) {
    struct Case {
        const char* name;
        QuickOp op;
        char direction;
        int volume, frozen;
        uint8_t part;
        const char* steps;
    } cases[] = {
        {"close a long's closable units", QuickOp::Close, '2', 5, 2, 1, "对 rb2510(买) 快捷转让 11 3 0;"},
        {"close today's part", QuickOp::Close, '2', 5, 2, 2, "对 rb2510(买) 快捷转让 13 3 0;"},
        {"close a short", QuickOp::Close, '3', 4, 0, 0, "对 rb2510(卖) 快捷转让 01 4 0;"},
        {"reverse: the opening step depends on the close", QuickOp::Reverse, '2', 5, 2, 2,
         "对 rb2510(买) 快捷反手（转让） 13 3 0;对 rb2510(买) 快捷反手（反向订立） 10 3 1;"},
        {"lock: the whole held volume, frozen or not", QuickOp::Lock, '2', 5, 2, 1, "对 rb2510(买) 快捷锁仓 10 5 0;"},
        {"lock a short", QuickOp::Lock, '3', 2, 2, 1, "对 rb2510(卖) 快捷锁仓 00 2 0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queue and positions are both emptied, since Steps() prints everything queued and would
        // otherwise mix in the previous case.
        area_->Scripts().Clear();
        area_->Stores().positions.SetCount(0);
        const int p = AddPosition(c.direction, c.volume, c.frozen, c.part);
        Quick().OnPositions(c.op, {p}, 1, true);
        EXPECT_EQ(Steps(), c.steps);
    }
    EXPECT_EQ(area_->Events().Session().TradingPage, TradingPage::ScriptLog) << "the engine runs on the script page";
}

TEST_F(QuickCloseTest, FrozenPositionsSayWhyNothingWasClosed) {
    // All 5 units are frozen, so nothing is closable, yet lock still takes 5 because it ignores
    // the frozen part.
    const int all = AddPosition('2', 5, 5);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    Quick().OnPositions(QuickOp::Close, {all}, 1, true);
    EXPECT_EQ(boxes.Asked().back().textGbk, "现有的转让委托还未成交，持仓被冻结，不可转让。");
    EXPECT_EQ(Steps(), "");
    Quick().OnPositions(QuickOp::Lock, {all}, 1, true);
    EXPECT_EQ(Steps(), "对 rb2510(买) 快捷锁仓 10 5 0;");
    area_->Scripts().Clear();

    // One of the 2 units is free, so this position closes 1 with offset '3'. The fully frozen one
    // beside it is skipped silently.
    const int some = AddPosition('3', 2, 1, 2);
    Quick().OnPositions(QuickOp::Close, {all, some}, 2, true);
    EXPECT_EQ(Steps(), "对 rb2510(卖) 快捷转让 03 1 0;") << "the other position closes, and no box";
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(QuickCloseTest, NothingSelectedAsksForASelection) {
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    // A reference, so the check further down sees the focus as the calls left it, not its value at
    // this point.
    const int& focused = page_.tradeAreaFocus;
    Quick().OnPositions(QuickOp::Close, {}, 0, true);
    EXPECT_EQ(boxes.Count(), 0u) << "an empty list says nothing";
    // The third argument is the number of rows in the list: with rows present but none selected,
    // the user is asked to select; with 0 rows the call stays silent.
    Quick().OnPositions(QuickOp::Close, {}, 2, true);
    EXPECT_EQ(boxes.Asked().back().textGbk, "请先选中需要转让的商品。按住 Ctrl 键可进行多选。  ");
    Quick().OnPositions(QuickOp::Reverse, {}, 2, true);
    EXPECT_EQ(boxes.Asked().back().textGbk, "请先选中需要反手的商品。按住 Ctrl 键可进行多选。  ");
    Quick().OnPositions(QuickOp::Lock, {}, 2, true);
    EXPECT_EQ(boxes.Asked().back().textGbk, "请先选中需要锁仓的商品。按住 Ctrl 键可进行多选。  ");
    EXPECT_EQ(focused, 3);
    const int p = AddPosition('2', 1);
    Quick().OnPositions(QuickOp::Close, {p}, 1, false);
    EXPECT_EQ(Steps(), "") << "快捷转让 acts only on the positions page";
}

TEST_F(QuickCloseTest, CloseAllAsksFirstThenClosesEveryPosition) {
    vxtest::MessageBoxes boxes;
    Quick().CloseAll();
    EXPECT_EQ(boxes.Count(), 0u) << "no positions: no question";
    AddPosition('2', 2, 0, 1);
    AddPosition('3', 3, 1, 2);
    // The answers are used in order: the first CloseAll is refused and queues nothing, the second
    // is confirmed.
    boxes.Answer(IDNO).Answer(IDYES);
    Quick().CloseAll();
    EXPECT_EQ(Steps(), "");
    Quick().CloseAll();
    EXPECT_EQ(boxes.Asked().back().textGbk, "对所有持仓执行转让操作，是否确认？  ");
    EXPECT_EQ(Steps(), "对 rb2510(买) 执行全部转让 11 2 0;对 rb2510(卖) 执行全部转让 03 2 0;");
}

TEST_F(QuickCloseTest, OrderOperationsTakeOnlyFilledOpeningOrders) {
    // The traded volume decides, not the order's full size: 3 of 5 were filled before this one
    // ended, so 3 are closed.
    const int cancelled = AddOrder('0', '0', '5', 5, 3);
    const int queued = AddOrder('0', '0', '3', 5, 0);
    const int closing = AddOrder('1', '1', '0', 2, 2);
    const int sold = AddOrder('1', '0', '0', 2, 2);
    // Two of the four are dropped: queued has no fill and closing is not an opening order. The
    // sold order is closed by buying, hence direction '0'.
    Quick().OnOrders(QuickOp::Close, {cancelled, queued, closing, sold});
    // SHFE closes today's positions with the close-today flag.
    EXPECT_EQ(Steps(), "对 rb2510(买) 快捷转让 13 3 0;对 rb2510(卖) 快捷转让 03 2 0;");
    area_->Scripts().Clear();
    Quick().OnOrders(QuickOp::Reverse, {cancelled});
    EXPECT_EQ(Steps(), "对 rb2510(买) 快捷反手（转让） 13 3 0;对 rb2510(买) 快捷反手（反向订立） 10 3 1;");
    area_->Scripts().Clear();

    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK).Answer(IDOK);
    Quick().OnOrders(QuickOp::Close, {queued});
    EXPECT_EQ(boxes.Asked().back().textGbk, "请先选中需要转让的“已成交订立委托”。按住 Ctrl 键可进行多选。  ");
    // Index 99 lies beyond the four stored orders and is passed over like the closing order, which
    // leaves nothing to lock.
    Quick().OnOrders(QuickOp::Lock, {closing, 99});
    EXPECT_EQ(boxes.Asked().back().textGbk, "请先选中需要锁仓的“已成交订立委托”。按住 Ctrl 键可进行多选。  ");
    EXPECT_EQ(Steps(), "");
}

// Covers each outcome of a double click: no row (-1), fast close off, units queued, and everything
// frozen. With the option off the result is Prepare and the queue stays empty; with it on, 5 minus
// 2 frozen queues 3.
TEST_F(QuickCloseTest, ADoubleClickClosesAtOnceOnlyWithFastClose) {
    const int p = AddPosition('2', 5, 2, 1);
    const int frozen = AddPosition('3', 1, 1, 2);
    EXPECT_EQ(Quick().OnPositionDoubleClick(-1), PositionDoubleClick::Nothing);
    TradingOptions.FastClosePosition = false;
    EXPECT_EQ(Quick().OnPositionDoubleClick(p), PositionDoubleClick::Prepare);
    EXPECT_EQ(Steps(), "");
    TradingOptions.FastClosePosition = true;
    EXPECT_EQ(Quick().OnPositionDoubleClick(p), PositionDoubleClick::Queued);
    EXPECT_EQ(Steps(), "对 rb2510(买) 快捷转让 11 3 0;");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // Fast close is still on here, so the click tries to close, finds 1 held and 1 frozen, and
    // shows the box.
    EXPECT_EQ(Quick().OnPositionDoubleClick(frozen), PositionDoubleClick::Frozen);
    EXPECT_EQ(boxes.Asked().back().textGbk, "现有的转让委托还未成交，持仓被冻结，不可转让。");
}

}  // namespace
