// Formulas for the built-in function tests: a formula expression compiled by the expression parser, and a bar
// series it is evaluated over, as one pass or bar by bar.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/packed_date_time.h"
#include "formula/eval_context.h"
#include "formula/eval_state.h"
#include "formula/expression_parser.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

namespace vxtest {

// A formula expression compiled by the expression parser; the whole text must parse.
inline std::unique_ptr<CVxIndexExpression> Formula(const std::string& text) {
    CVxIndex index;
    auto e = std::make_unique<CVxIndexExpression>();
    bool whole = false;
    const int used = ParseExpression(&index, text.c_str(), e.get(), true, &whole);
    char error[256] = {};
    int32_t position = 0;
    int32_t length = 0;
    index.GetError(error, &position, &length);
    EXPECT_EQ(used, static_cast<int>(text.size())) << text << " at " << position;
    return e;
}

struct BarSetup {
    double close, open, high, low;
};

// A day-bar series of one contract from 4 January 2010 on; prices are stored times the scale.
class BarSeries {
  public:
    explicit BarSeries(const std::vector<BarSetup>& bars, uint32_t scale = 1) {
        PackedDateTime t = PackedDateTime::Make(2010, 1, 4, 15, 0);
        for (const BarSetup& s : bars) {
            BarRecord b{};
            b.time = t.Value();
            b.close = static_cast<int32_t>(s.close * scale);
            b.open = static_cast<int32_t>(s.open * scale);
            b.high = static_cast<int32_t>(s.high * scale);
            b.low = static_cast<int32_t>(s.low * scale);
            b.volume = 100;
            bars_.push_back(b);
            NextDay(t);
        }
        std::memset(&contract_, 0, sizeof contract_);
        contract_.divisor = scale;
        context_.periodKind = 7;
        context_.periodParam = 1;
        context_.priceScale = scale;
        context_.contract = &contract_;
        Refresh();
    }
    // A series whose open, high, low and close are all the given value.
    static BarSeries Closes(const std::vector<double>& closes, uint32_t scale = 1) {
        std::vector<BarSetup> bars;
        for (double c : closes) bars.push_back({c, c, c, c});
        return BarSeries(bars, scale);
    }

    std::vector<BarRecord>& Bars() { return bars_; }
    IndexEvalContext& Context() { return context_; }
    void Refresh() {
        context_.bars = bars_.data();
        context_.barCount = static_cast<uint32_t>(bars_.size());
    }

    // One pass from bar 0 to the last, as the evaluator runs it.
    std::vector<double> Pass(CVxIndexExpression& e) {
        Refresh();
        context_.serial = NextEvalSerial();
        std::vector<double> out;
        for (uint32_t bar = 0; bar < context_.barCount; ++bar) {
            context_.current = bar;
            out.push_back(e.Evaluate(&context_));
        }
        return out;
    }
    std::vector<double> Pass(const std::string& formula) { return Pass(*Formula(formula)); }
    // Every bar in a pass of its own: the full computation at each.
    std::vector<double> Separately(CVxIndexExpression& e) {
        Refresh();
        std::vector<double> out;
        for (uint32_t bar = 0; bar < context_.barCount; ++bar) out.push_back(At(e, bar));
        return out;
    }
    double At(CVxIndexExpression& e, uint32_t bar) {
        Refresh();
        context_.serial = NextEvalSerial();
        context_.current = bar;
        return e.Evaluate(&context_);
    }
    double At(const std::string& formula, uint32_t bar) { return At(*Formula(formula), bar); }

  private:
    std::vector<BarRecord> bars_;
    NAMEITEM contract_;
    IndexEvalContext context_;
};

// Each test starts from empty state lists.
class BuiltinTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetEvalStateForTest(); }
    void TearDown() override { ResetEvalStateForTest(); }
};

// A formula's series against the values wanted, bar by bar.
inline void ExpectSeries(const std::vector<double>& got, const std::vector<double>& want, const std::string& formula) {
    ASSERT_EQ(got.size(), want.size()) << formula;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << formula << " at bar " << i;
}

}  // namespace vxtest
