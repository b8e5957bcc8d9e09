// The option calculator: record fields, the figures from current prices and the short label.
#include "analytics/options_calculator.h"

#include <gtest/gtest.h>

#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// SR707C6000 of the side-infix market over SR1707, both at price divisor 1000.
class Figures : public OptionTable {
  protected:
    // Build has to succeed before Init can index the table, and the Ref lookups come after both.
    // EXPECT_TRUE is used because the fatal ASSERT macros cannot be used in a constructor.
    Figures() {
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
        option = Ref(4, "SR707C6000");
        underlying = Ref(4, "SR1707");
        // The code alone would give a strike of 6000, so the record is reshaped to a call (-1) at
        // 3000 with ratio 1. With the underlying at 3100 and the option at 150, the figures below
        // can be worked out by hand.
        Shape(-1, 3000, 1);
        SetLast(underlying, 3100000);
        SetLast(option, 150000);
    }
    // Writes straight into the index's own record, so the calculator sees the new terms on its
    // next call. The strike is passed in whole units and stored times 1000, the same scale as
    // SetLast: 3000 becomes 3000000. The record pointer is not checked, so the option must already
    // be indexed.
    void Shape(int32_t side, int32_t strike, int32_t ratio) {
        OptionsData* r = Index()->FindOptionsData(option);
        r->callPut = side;
        r->strike = strike * 1000;
        r->exerciseRatio = ratio;
    }
    struct Result {
        bool ok;
        double value;
    };
    // Takes a pointer to a getter so that one helper serves all the double figures. The start
    // value -999 is returned unchanged when a getter fails without writing, which lets a test
    // check the result and the output separately.
    template <typename F>
    Result Get(F f) {
        double v = -999;
        bool ok = (Calculator()->*f)(option, v);
        return {ok, v};
    }
    STKPTR option, underlying;
};

TEST_F(Figures, CallFigures) {
    double v = 0;
    int32_t m = 9;
    OptionsCalculator* c = Calculator();
    // A call is worth price minus strike: 3100 - 3000 = 100. Being positive, it equals the
    // unsigned intrinsic value.
    ASSERT_TRUE(c->GetSignedIntrinsicValue(option, v));
    EXPECT_DOUBLE_EQ(v, 100);
    ASSERT_TRUE(c->GetIntrinsicValue(option, v));
    EXPECT_DOUBLE_EQ(v, 100);
    // Option price less intrinsic value: 150 - 100 = 50.
    ASSERT_TRUE(c->GetTimeValue(option, v));
    EXPECT_DOUBLE_EQ(v, 50);
    ASSERT_TRUE(c->GetMoneyness(option, m));
    EXPECT_EQ(m, 1);
    // Underlying over option price: 3100 / 150 = 20.67.
    ASSERT_TRUE(c->GetLeverage(option, v));
    EXPECT_NEAR(v, 20.67, 0.005);
    // The rise needed to break even, in percent of the underlying: (3000 + 150 - 3100) / 3100 =
    // 1.61%.
    ASSERT_TRUE(c->GetPremiumRate(option, v));
    EXPECT_NEAR(v, 1.61, 0.005);

    // Real leverage is leverage times the delta held in the record, so the delta is stored first,
    // as 8 raw bytes at its field offset.
    double delta = 0.5;
    Index()->SetOptionsField(option, &delta, kOptionsFieldDelta, 8);
    ASSERT_TRUE(c->GetRealLeverage(option, v));
    EXPECT_NEAR(v, 20.67 * 0.5, 0.005);
}

TEST_F(Figures, PutAndRatioTen) {
    OptionsCalculator* c = Calculator();
    double v = 0;
    int32_t m = 9;
    // Side 1 is a put, so the sign turns: 3000 - 3100 = -100. The plain intrinsic value stops at
    // 0, which leaves the whole option price of 150 as time value.
    Shape(1, 3000, 1);
    ASSERT_TRUE(c->GetSignedIntrinsicValue(option, v));
    EXPECT_DOUBLE_EQ(v, -100);
    ASSERT_TRUE(c->GetIntrinsicValue(option, v));
    EXPECT_DOUBLE_EQ(v, 0);
    ASSERT_TRUE(c->GetTimeValue(option, v));
    EXPECT_DOUBLE_EQ(v, 150);
    ASSERT_TRUE(c->GetMoneyness(option, m));
    EXPECT_EQ(m, -1);
    // For a put the underlying has to fall to 3000 - 150 = 2850, so the rate is (3100 - 2850) /
    // 3100 = 8.06%.
    ASSERT_TRUE(c->GetPremiumRate(option, v));
    EXPECT_NEAR(v, 8.06, 0.005);

    // With ratio 10 the leverage is a tenth of the earlier 20.67. The premium rate counts 150 / 10
    // = 15 per unit: (3000 + 15 - 3100) / 3100 = -2.74%, so a negative rate is a valid result.
    Shape(-1, 3000, 10);
    ASSERT_TRUE(c->GetLeverage(option, v));
    EXPECT_NEAR(v, 2.07, 0.005);
    ASSERT_TRUE(c->GetPremiumRate(option, v));
    EXPECT_NEAR(v, -2.74, 0.005);

    // At the money, and an option price below the intrinsic value.
    Shape(-1, 3100, 1);
    ASSERT_TRUE(c->GetMoneyness(option, m));
    EXPECT_EQ(m, 0);
    // The intrinsic value is now 3100 - 2900 = 200, above the option price of 150. The difference
    // of -50 is reported as 0, not as a failure.
    Shape(-1, 2900, 1);
    SetLast(option, 150000);
    ASSERT_TRUE(c->GetTimeValue(option, v));
    EXPECT_DOUBLE_EQ(v, 0);
}

TEST_F(Figures, MissingPricesOrSideMakeFiguresUnavailableAndWriteNothing) {
    using Getter = bool (OptionsCalculator::*)(const STKPTR&, double&) const;
    // GetMoneyness is checked on its own further down because it writes an int32_t and does not
    // fit this pointer type.
    const Getter priced[] = {&OptionsCalculator::GetSignedIntrinsicValue,
                             &OptionsCalculator::GetIntrinsicValue,
                             &OptionsCalculator::GetTimeValue,
                             &OptionsCalculator::GetLeverage,
                             &OptionsCalculator::GetRealLeverage,
                             &OptionsCalculator::GetPremiumRate};
    // A stored delta is present, so GetRealLeverage has its own input and fails for want of a
    // price. The same value shows later that GetDelta does not depend on prices.
    double delta = 0.4;
    Index()->SetOptionsField(option, &delta, kOptionsFieldDelta, 8);

    SetLast(underlying, 0, 0);  // no trade and no reference price
    for (Getter g : priced) EXPECT_EQ(Get(g).ok, false);
    for (Getter g : priced) EXPECT_EQ(Get(g).value, -999);
    int32_t m = 9;
    EXPECT_FALSE(Calculator()->GetMoneyness(option, m));
    EXPECT_EQ(m, 9);
    EXPECT_EQ(Get(&OptionsCalculator::GetDelta).value, 0.4);

    SetLast(underlying, 0, 3100000);  // the reference price stands in for the last trade
    EXPECT_TRUE(Get(&OptionsCalculator::GetIntrinsicValue).ok);

    // Intrinsic value needs just the underlying's price, so it survives an option without one. The
    // figures that use the option price do not.
    SetLast(option, 0, 0);
    EXPECT_TRUE(Get(&OptionsCalculator::GetIntrinsicValue).ok);
    EXPECT_FALSE(Get(&OptionsCalculator::GetTimeValue).ok);
    EXPECT_FALSE(Get(&OptionsCalculator::GetLeverage).ok);
    EXPECT_FALSE(Get(&OptionsCalculator::GetPremiumRate).ok);

    SetLast(option, 150000);
    // Side 0 is neither call nor put. Figures that depend on the direction become unavailable and
    // the label is empty, while leverage, a plain quotient of prices and ratio, still works.
    Shape(0, 3000, 1);
    EXPECT_FALSE(Get(&OptionsCalculator::GetSignedIntrinsicValue).ok);
    EXPECT_FALSE(Get(&OptionsCalculator::GetPremiumRate).ok);
    EXPECT_TRUE(Get(&OptionsCalculator::GetLeverage).ok);
    EXPECT_EQ(Calculator()->FormatShortCode(option), "");
    // The ratio is a divisor in the leverage, so 0 makes it unavailable. A strike of 0 likewise
    // counts as missing and not as a price.
    Shape(-1, 3000, 0);
    EXPECT_FALSE(Get(&OptionsCalculator::GetLeverage).ok);
    Shape(-1, 0, 1);
    EXPECT_FALSE(Get(&OptionsCalculator::GetIntrinsicValue).ok);

    // A contract that is not an option.
    EXPECT_EQ(Calculator()->GetCallPut(underlying), 0);
    EXPECT_EQ(Calculator()->GetStrikePrice(underlying), 0);
    EXPECT_EQ(Calculator()->HasServerExpiry(underlying), 0);
    // The value 7 is a marker: a failed date getter must leave the caller's variable as it was.
    // Getters that return their value directly answer 0 instead, so a caller cannot tell that from
    // a stored 0.
    PackedDateTime date = PackedDateTime::FromValue(7);
    EXPECT_FALSE(Calculator()->GetExpiryDate(underlying, date));
    EXPECT_EQ(date.Value(), 7u);
    double v = -1;
    EXPECT_FALSE(Calculator()->GetVega(underlying, v));
    EXPECT_FALSE(Calculator()->GetIntrinsicValue(underlying, v));
    EXPECT_EQ(Calculator()->FormatShortCode(underlying), "");
}

TEST_F(Figures, RecordFieldsAreReadAsStored) {
    // Each field gets a different value, so a getter that reads its neighbour's field shows up at
    // once.
    OptionsData* r = Index()->FindOptionsData(option);
    r->historicalVolatility = 0.1;
    r->impliedVolatility = 0.2;
    r->gamma = 0.3;
    r->rho = 0.4;
    r->theta = -0.5;
    r->vega = 0.6;
    r->exerciseStyle = 1;
    r->exerciseStart = PackedDateTime::Make(2017, 1, 3);
    OptionsCalculator* c = Calculator();
    EXPECT_EQ(Get(&OptionsCalculator::GetHistoricalVolatility).value, 0.1);
    EXPECT_EQ(Get(&OptionsCalculator::GetImpliedVolatility).value, 0.2);
    EXPECT_EQ(Get(&OptionsCalculator::GetGamma).value, 0.3);
    EXPECT_EQ(Get(&OptionsCalculator::GetRho).value, 0.4);
    EXPECT_EQ(Get(&OptionsCalculator::GetTheta).value, -0.5);
    EXPECT_EQ(Get(&OptionsCalculator::GetVega).value, 0.6);
    EXPECT_EQ(Get(&OptionsCalculator::GetDelta).value, 0.0);  // never filled, still available
    int32_t n = 0;
    ASSERT_TRUE(c->GetExerciseStyle(option, n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(c->GetExerciseRatio(option, n));
    EXPECT_EQ(n, 1);
    PackedDateTime d = PackedDateTime::FromValue(0);
    ASSERT_TRUE(c->GetExerciseStartDate(option, d));
    EXPECT_EQ(d.Value(), PackedDateTime::Make(2017, 1, 3).Value());
    ASSERT_TRUE(c->GetExerciseEndDate(option, d));
    // The strike comes back in its stored scale, 3000 * 1000, and not divided down as in the
    // label.
    EXPECT_EQ(c->GetStrikePrice(option), 3000000);
    EXPECT_EQ(c->GetCallPut(option), -1);
    EXPECT_TRUE(c->IsOption(option));
    EXPECT_TRUE(c->IsUnderlying(underlying));
    EXPECT_EQ(CodeOf(c->GetUnderlyingNameItem(option)), "SR1707");
}

TEST_F(Figures, ShortLabels) {
    OptionsCalculator* c = Calculator();
    // The label takes side and strike from the record, not from the code: SR707C6000 was reshaped
    // to 3000 and shows as C3000.
    EXPECT_EQ(c->FormatShortCode(option), "C3000");
    // The side letter is upper case whatever the code uses. The index options below also carry the
    // last two digits of their code head, 05 from IO1705.
    EXPECT_EQ(c->FormatShortCode(Ref(2, "p2800SR707")), "P2800");
    EXPECT_EQ(c->FormatShortCode(Ref(5, "IO1705-C-3300")), "05C3300");
    EXPECT_EQ(c->FormatShortCode(Ref(5, "IO1705-P-3300")), "05P3300");
    Index()->FindOptionsData(option)->strike = 2800500;  // the fraction is dropped
    Index()->FindOptionsData(option)->callPut = 1;
    EXPECT_EQ(c->FormatShortCode(option), "P2800");
    // A head shorter than two characters is used whole.
    Index()->FindOptionsData(Ref(5, "IO1705-C-3300"))->codeHead.Set("5");
    EXPECT_EQ(c->FormatShortCode(Ref(5, "IO1705-C-3300")), "5C3300");
}

TEST_F(Figures, SeriesExpiryPrefersAPushedDate) {
    OptionsCalculator* c = Calculator();
    std::vector<STKPTR> series = c->GetOptionsOfSeries("豆粕", "豆粕1707");
    // Stops the test here on a wrong count, since series[2] is used below.
    ASSERT_EQ(series.size(), 3u);
    for (size_t i = 0; i < series.size(); ++i)
        Index()->FindOptionsData(series[i])->expiryDate = PackedDateTime::Make(2017, 6, static_cast<int>(i + 1));
    PackedDateTime d = PackedDateTime::FromValue(0);
    // With no pushed date the answer is 1 June, held by the first option, which is also the
    // earliest of the three.
    ASSERT_TRUE(c->GetSeriesExpiryDate("豆粕", "豆粕1707", d));
    EXPECT_EQ(d.Value(), PackedDateTime::Make(2017, 6, 1).Value());
    // Marking the last option as pushed moves the answer to its 3 June, although two earlier dates
    // come before it in the list.
    uint8_t pushed = 1;
    Index()->SetOptionsField(series[2], &pushed, kOptionsFieldExpiryPushed, 1);
    ASSERT_TRUE(c->GetSeriesExpiryDate("豆粕", "豆粕1707", d));
    EXPECT_EQ(d.Value(), PackedDateTime::Make(2017, 6, 3).Value());
    EXPECT_FALSE(c->GetSeriesExpiryDate("豆粕", "豆粕1799", d));
}

TEST_F(Figures, LookupsForwardToTheIndex) {
    OptionsCalculator* c = Calculator();
    EXPECT_EQ(c->GetProductsOfKind(112), Index()->GetProductsOfKind(112));
    EXPECT_EQ(c->GetProducts(), Index()->GetProducts());
    EXPECT_EQ(c->GetSeriesOfProduct("豆粕"), Index()->GetSeriesOfProduct("豆粕"));
    EXPECT_EQ(c->GetSeriesOfOption(option), "白糖|白糖1707");
    EXPECT_EQ(CodeOf(c->GetSeriesUnderlying("白糖", "白糖1707")), "SR1707");
    // Options of the other SR1707, the one behind C2800SR707 at position 2, must not appear: the
    // underlying is matched as a contract, not by its code text.
    EXPECT_EQ(Codes(c->GetOptionsOfUnderlying(underlying)), (std::vector<std::string>{"SR707C6000", "SR707c"}));
}

TEST_F(Figures, MarketsWithOptions) {
    struct Case {
        int16_t id;
        bool has;
    };
    // These are market ids, not the table positions that Ref takes.
    for (auto c : std::vector<Case>{{1000, false}, {1001, false}, {2000, true}, {2300, true}, {9999, false}})
        EXPECT_EQ(Calculator()->MarketHasOptions(c.id), c.has) << c.id;
}

TEST(OptionsCalculatorRegistry, CalcCenterHandsOutTheOptionCalculator) {
    RegisterOptionsCalculator();
    CommonCalculator* made = CalcCenter::Instance()->GetCalculator(kOptionsCalculator);
    // A null from GetCalculator also ends here, as dynamic_cast of a null pointer gives null.
    ASSERT_NE(dynamic_cast<OptionsCalculator*>(made), nullptr);
    EXPECT_EQ(GetOptionsCalculator(), made);
    // CalcCenter is one instance for the whole process, so it is emptied for later tests. The
    // pointer made is not used after this.
    CalcCenter::Instance()->Clear();
}

}  // namespace
