// What every built-in function body reads: its arguments (at the current bar or another one), the current bar and
// its prices, and the quoted text a text argument carries.
#pragma once

#include <cstdint>
#include <cstring>

#include "formula/eval_context.h"
#include "formula/index_expression.h"
#include "marketdata/data_records.h"

inline CVxIndexFunctionParam* NthArg(CVxIndexFunctionParam* first, int k) {
    while (first && k-- > 0) first = first->next;
    return first;
}

inline double ArgValue(IndexEvalContext* context, CVxIndexFunctionParam* arg) {
    return arg ? arg->Evaluate(context) : 0;
}

// The argument at another bar: a copy of the context with its current bar moved, the caller's left as it was.
inline double ArgValueAt(const IndexEvalContext* context, CVxIndexFunctionParam* arg, uint32_t bar) {
    // At the current bar the caller's own context serves: no procedure changes the context it is given.
    if (bar == context->current) return ArgValue(const_cast<IndexEvalContext*>(context), arg);
    IndexEvalContext at = *context;
    at.current = bar;
    return ArgValue(&at, arg);
}

inline const BarRecord* BarAt(const IndexEvalContext* context, uint32_t bar) {
    return context->bars && bar < context->barCount ? context->bars + bar : nullptr;
}

inline const BarRecord* CurrentBar(const IndexEvalContext* context) {
    return BarAt(context, context->current);
}

// A stored price over the contract's scale; a scale of 0 (a context nobody filled) divides by 1, not to infinity.
inline double ScaledPrice(const IndexEvalContext* context, int32_t raw) {
    return raw / static_cast<double>(context->priceScale ? context->priceScale : 1u);
}

inline bool IsLastBar(const IndexEvalContext* context) {
    return context->barCount == 0 || context->current >= context->barCount - 1;
}

// The quoted text of an argument made of exactly one text token, copied zero-terminated; false for anything else.
inline bool ArgText(CVxIndexFunctionParam* arg, char (&text)[8]) {
    if (!arg || arg->tokenCount != 1 || !arg->tokens || arg->tokens[0].kind != kTokenString) return false;
    std::memcpy(text, arg->tokens[0].value, 7);
    text[7] = 0;
    return true;
}

class TMarketData;
struct NAMEITEM;
// The market object of a contract; null without a contract or when its market is not in the table.
TMarketData* ContractMarket(const NAMEITEM* contract);
