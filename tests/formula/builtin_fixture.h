// Formulas for the built-in function tests: a formula text made into an expression tree of calls, numbers, texts
// and operators (the language's own precedence), and a bar series evaluated as a pass or bar by bar.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/packed_date_time.h"
#include "formula/eval_context.h"
#include "formula/eval_state.h"
#include "formula/index_expression.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

namespace vxtest {

// A small recursive-descent reader of one formula expression.
class FormulaReader {
  public:
    explicit FormulaReader(const std::string& text) : text_(text) {}

    bool Read(CVxIndexExpression& out)
    {
        std::vector<FormulaToken> tokens;
        if (!Or(out, tokens))
            return false;
        Blanks();
        return pos_ == text_.size() && out.SetTokens(tokens.data(), static_cast<uint32_t>(tokens.size()));
    }

  private:
    using Tokens = std::vector<FormulaToken>;

    void Blanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    bool Take(const char* word)
    {
        Blanks();
        const size_t n = std::strlen(word);
        if (text_.compare(pos_, n, word) != 0)
            return false;
        // A word operator ends at a non-letter.
        if (std::isalpha(static_cast<unsigned char>(word[0])) && pos_ + n < text_.size() &&
            std::isalnum(static_cast<unsigned char>(text_[pos_ + n])))
            return false;
        pos_ += n;
        return true;
    }
    template <typename Next>
    bool Binary(CVxIndexExpression& e, Tokens& t, const std::vector<std::pair<const char*, uint8_t>>& ops, Next next)
    {
        if (!(this->*next)(e, t))
            return false;
        for (;;) {
            bool matched = false;
            for (const auto& [word, code] : ops) {
                if (Take(word)) {
                    if (!(this->*next)(e, t))
                        return false;
                    t.push_back(MakeOperatorToken(code));
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return true;
        }
    }
    bool Or(CVxIndexExpression& e, Tokens& t) { return Binary(e, t, {{"OR", kOpOr}}, &FormulaReader::And); }
    bool And(CVxIndexExpression& e, Tokens& t) { return Binary(e, t, {{"AND", kOpAnd}}, &FormulaReader::Compare); }
    bool Compare(CVxIndexExpression& e, Tokens& t)
    {
        return Binary(e, t,
                      {{"<=", kOpLessEqual}, {">=", kOpGreaterEqual}, {"<>", kOpNotEqual}, {"<", kOpLess},
                       {">", kOpGreater}, {"=", kOpEqual}},
                      &FormulaReader::Sum);
    }
    bool Sum(CVxIndexExpression& e, Tokens& t)
    {
        return Binary(e, t, {{"+", kOpAdd}, {"-", kOpSub}}, &FormulaReader::Product);
    }
    bool Product(CVxIndexExpression& e, Tokens& t)
    {
        return Binary(e, t, {{"*", kOpMul}, {"/", kOpDiv}}, &FormulaReader::Unary);
    }
    bool Unary(CVxIndexExpression& e, Tokens& t)
    {
        if (Take("-")) {
            t.push_back(MakeNumberToken(0));
            if (!Unary(e, t))
                return false;
            t.push_back(MakeOperatorToken(kOpSub));
            return true;
        }
        return Primary(e, t);
    }
    bool Primary(CVxIndexExpression& e, Tokens& t)
    {
        Blanks();
        if (pos_ >= text_.size())
            return false;
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            return Or(e, t) && Take(")");
        }
        if (c == '\'') {
            const size_t end = text_.find('\'', pos_ + 1);
            if (end == std::string::npos)
                return false;
            t.push_back(MakeStringToken(text_.data() + pos_ + 1, static_cast<int>(end - pos_ - 1)));
            pos_ = end + 1;
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t used = 0;
            t.push_back(MakeNumberToken(std::stod(text_.substr(pos_), &used)));
            pos_ += used;
            return true;
        }
        size_t end = pos_;
        while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
            ++end;
        if (end == pos_)
            return false;
        auto* call = new CVxIndexExpressionFunction;
        call->SetName(text_.data() + pos_, static_cast<int>(end - pos_));
        pos_ = end;
        int index = 0;
        for (auto* f = e.functions; f; f = f->next)
            ++index;
        e.AddFunction(call);
        if (Take("(")) {
            do {
                auto* arg = new CVxIndexFunctionParam;
                call->AddArgument(arg);
                Tokens inner;
                if (!Or(*arg, inner) || !arg->SetTokens(inner.data(), static_cast<uint32_t>(inner.size())))
                    return false;
            } while (Take(","));
            if (!Take(")"))
                return false;
        }
        t.push_back(MakeIndexToken(kTokenFunction, index));
        return true;
    }

    std::string text_;
    size_t pos_ = 0;
};

inline std::unique_ptr<CVxIndexExpression> Formula(const std::string& text)
{
    auto e = std::make_unique<CVxIndexExpression>();
    EXPECT_TRUE(FormulaReader(text).Read(*e)) << text;
    return e;
}

struct BarSetup {
    double close, open, high, low;
};

// A day-bar series of one contract from 4 January 2010 on; prices are stored times the scale.
class BarSeries {
  public:
    explicit BarSeries(const std::vector<BarSetup>& bars, uint32_t scale = 1)
    {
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
    static BarSeries Closes(const std::vector<double>& closes, uint32_t scale = 1)
    {
        std::vector<BarSetup> bars;
        for (double c : closes)
            bars.push_back({c, c, c, c});
        return BarSeries(bars, scale);
    }

    std::vector<BarRecord>& Bars() { return bars_; }
    IndexEvalContext& Context() { return context_; }
    void Refresh()
    {
        context_.bars = bars_.data();
        context_.barCount = static_cast<uint32_t>(bars_.size());
    }

    // One pass from bar 0 to the last, as the evaluator runs it.
    std::vector<double> Pass(CVxIndexExpression& e)
    {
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
    std::vector<double> Separately(CVxIndexExpression& e)
    {
        Refresh();
        std::vector<double> out;
        for (uint32_t bar = 0; bar < context_.barCount; ++bar)
            out.push_back(At(e, bar));
        return out;
    }
    double At(CVxIndexExpression& e, uint32_t bar)
    {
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

}  // namespace vxtest
