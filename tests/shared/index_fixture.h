// Hand-built indicators for the evaluation, range and scale tests: bar series, a contract, and lines whose
// expression is one call of a test procedure.
#pragma once

#include <cstring>
#include <vector>

#include "formula/eval_context.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

namespace vxtest {

// Bars stamped 1, 2, 3 ... with the given closes (prices in thousandths); opens equal closes unless given.
inline std::vector<BarRecord> MakeBars(const std::vector<double>& closes, const std::vector<double>& opens = {}) {
    std::vector<BarRecord> bars(closes.size());
    for (size_t i = 0; i < closes.size(); ++i) {
        BarRecord b{};
        b.time = static_cast<uint32_t>(i + 1);
        b.close = static_cast<int32_t>(closes[i] * 1000);
        b.open = static_cast<int32_t>((opens.empty() ? closes[i] : opens[i]) * 1000);
        b.high = std::max(b.close, b.open) + 500;
        b.low = std::min(b.close, b.open) - 500;
        b.volume = 100.0 * (i + 1);
        bars[i] = b;
    }
    return bars;
}

inline NAMEITEM MakeContract() {
    NAMEITEM item{};
    std::strcpy(item.code, "cu2501");
    item.divisor = 1000;
    return item;
}

// An expression of one call of proc.
inline CVxIndexExpression* CallOf(BuiltinFunctionProc proc) {
    auto* e = new CVxIndexExpression;
    auto* call = new CVxIndexExpressionFunction;
    call->proc = proc;
    e->AddFunction(call);
    FormulaToken t = MakeIndexToken(kTokenFunction, 0);
    e->SetTokens(&t, 1);
    return e;
}

// An expression reading variable number i of the indicator.
inline CVxIndexExpression* VariableOf(int i) {
    auto* e = new CVxIndexExpression;
    FormulaToken t = MakeIndexToken(kTokenVariable, i);
    e->SetTokens(&t, 1);
    return e;
}

inline double CloseOf(IndexEvalContext* c, CVxIndexFunctionParam*) {
    return c->bars[c->current].close / static_cast<double>(c->priceScale);
}

inline double OpenOf(IndexEvalContext* c, CVxIndexFunctionParam*) {
    return c->bars[c->current].open / static_cast<double>(c->priceScale);
}

inline CVxIndexVariable* AddLine(CVxIndex& index, uint8_t kind, CVxIndexExpression* expression,
                                 uint32_t flags = kVariableDrawn) {
    auto* v = new CVxIndexVariable;
    v->lineKind = kind;
    v->flags = flags;
    v->expression = expression;
    index.AddVariable(v);
    return v;
}

inline const double* Values(const CVxIndexVariable* v) {
    return static_cast<const double*>(v->series);
}

}  // namespace vxtest

namespace vxtest {

// The chart's standard indicators, as their formulas are written.
struct StandardIndicator {
    const char* name;
    const char* formula;
};
inline const StandardIndicator kStandardSet[] = {
    {"MA", "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);"},
    {"VOL", "VOLUME:VOL,VOLSTICK;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);"},
    {"MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;"},
    {"KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;"},
    {"RSI", "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;"},
    {"BOLL", "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);"},
};

// A wandering series of n bars a minute apart, the same on every run.
inline std::vector<BarRecord> MarketBars(size_t n) {
    std::vector<BarRecord> bars(n);
    uint32_t seed = 12345;
    int32_t price = 50000;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        price += static_cast<int32_t>((seed >> 16) % 201) - 100;
        if (price < 1000) price = 1000;
        BarRecord& b = bars[i];
        b = BarRecord{};
        b.time = static_cast<uint32_t>(i + 1);
        b.open = price - static_cast<int32_t>((seed >> 8) % 60) + 30;
        b.close = price;
        b.high = std::max(b.open, b.close) + static_cast<int32_t>((seed >> 4) % 50);
        b.low = std::min(b.open, b.close) - static_cast<int32_t>((seed >> 12) % 50);
        b.volume = 100 + (seed >> 20) % 900;
    }
    return bars;
}

}  // namespace vxtest
