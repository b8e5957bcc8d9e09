// Compiled formula expressions: postfix evaluation, built-in calls and cross-contract references.
#include "formula/index_expression.h"

#include <cstring>

#include "core/guarded_heap.h"
#include "formula/eval_context.h"
#include "formula/index_record.h"
#include "formula/pane_coords.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/instrument_lookup.h"

// ---- CVxIndexExpression

CVxIndexExpression::~CVxIndexExpression() {
    // Clear keeps the token buffer for reuse, so the buffer is freed separately here.
    Clear();
    GuardedFree(tokens);
    tokens = nullptr;
}

// Deleting the head of each list takes the whole list, because the node destructors free
// everything behind them. The token buffer stays allocated for the next ReserveTokens.
void CVxIndexExpression::Clear() {
    tokenCount = 0;
    delete functions;
    functions = nullptr;
    delete references;
    references = nullptr;
    Unbind();
}

// The bound table and single_ point at nodes that the functions list owns, so they must be dropped
// before those nodes go. The Unbound shape makes the next Evaluate call Bind again.
void CVxIndexExpression::Unbind() {
    shape_ = Shape::Unbound;
    single_ = nullptr;
    callTableCount_ = 0;
}

// The first count tokens hold the postfix, the second count serve EvaluateTokens as its operand
// stack: 5 tokens need 2 * 5 * 9 = 90 bytes. Old tokens are not kept. After a failed allocation
// the expression is empty and evaluates to 0.
bool CVxIndexExpression::ReserveTokens(uint32_t count) {
    tokenCount = 0;
    Unbind();
    const size_t need = sizeof(FormulaToken) * 2 * count;
    if (!tokens || GuardedSize(tokens) < need) {
        GuardedFree(tokens);
        // A count of zero still gets room for one token, so a null buffer means only that memory
        // ran out.
        tokens = static_cast<FormulaToken*>(GuardedAlloc(need ? need : sizeof(FormulaToken)));
        if (!tokens) return false;
    }
    return true;
}

// The source must not lie in this expression's own buffer, which ReserveTokens may free before the
// copy.
bool CVxIndexExpression::SetTokens(const FormulaToken* source, uint32_t count) {
    if (!ReserveTokens(count)) return false;
    if (count) std::memcpy(tokens, source, sizeof(FormulaToken) * count);
    tokenCount = count;
    Unbind();
    return true;
}

// Function tokens name their call by its position in this list, so nodes go to the tail and the
// first one added is number 0. The expression owns the node from here on.
void CVxIndexExpression::AddFunction(CVxIndexExpressionFunction* node) {
    CVxIndexExpressionFunction** link = &functions;
    while (*link) link = &(*link)->next;
    *link = node;
    Unbind();
}

// Numbered by position like the calls. No Unbind is needed, since Bind keeps nothing taken from
// the references.
void CVxIndexExpression::AddReference(CVxIndexRefother* node) {
    CVxIndexRefother** link = &references;
    while (*link) link = &(*link)->next;
    *link = node;
}

// A negative number or one past the end gives null.
CVxIndexExpressionFunction* CVxIndexExpression::GetFunction(int i) const {
    CVxIndexExpressionFunction* node = i < 0 ? nullptr : functions;
    for (; node && i > 0; --i) node = node->next;
    return node;
}

CVxIndexRefother* CVxIndexExpression::GetReference(int i) const {
    CVxIndexRefother* node = i < 0 ? nullptr : references;
    for (; node && i > 0; --i) node = node->next;
    return node;
}

// Runs on the first Evaluate after a change. A lone number is copied into number_ and a lone call
// into single_, which spares them the token loop. A lone call whose number has no node stays with
// Shape::Tokens, where Operand makes it 0.
void CVxIndexExpression::Bind() {
    callTableCount_ = 0;
    for (CVxIndexExpressionFunction* node = functions; node && callTableCount_ < kCallTable; node = node->next)
        callTable_[callTableCount_++] = node;
    shape_ = Shape::Tokens;
    if (tokenCount == 1 && tokens) {
        if (tokens[0].kind == kTokenNumber) {
            number_ = TokenNumber(tokens[0]);
            shape_ = Shape::Number;
        } else if (tokens[0].kind == kTokenFunction) {
            single_ = Call(TokenIndex(tokens[0]));
            if (single_) shape_ = Shape::Call;
        }
    }
}

// Numbers 0 to 7 come from the table alone: with 3 calls, number 5 is null at once, as the table
// would hold it if it existed. With 12 calls, number 9 is found by walking the list.
inline CVxIndexExpressionFunction* CVxIndexExpression::Call(int32_t i) {
    if (i >= 0 && static_cast<uint32_t>(i) < callTableCount_) return callTable_[i];
    return i < static_cast<int32_t>(kCallTable) ? nullptr : GetFunction(i);
}

// Whatever cannot be resolved counts as 0: a missing call, variable, parameter or reference, a
// null context or index, and a string token. Variables and parameters are looked up in the
// context's index, not in this expression.
inline double CVxIndexExpression::Operand(const FormulaToken& token, IndexEvalContext* context) {
    switch (token.kind) {
        case kTokenNumber:
            return TokenNumber(token);
        case kTokenFunction: {
            CVxIndexExpressionFunction* call = Call(TokenIndex(token));
            return call && call->proc ? call->proc(context, call->arguments) : 0;
        }
        case kTokenVariable: {
            const CVxIndexVariable* variable =
                context && context->index ? context->index->GetVariable(TokenIndex(token)) : nullptr;
            return variable ? variable->GetValue(context->current) : 0;
        }
        case kTokenParam: {
            const CVxIndexParam* param =
                context && context->index ? context->index->GetParam(TokenIndex(token)) : nullptr;
            return param ? param->value : 0;
        }
        case kTokenReference: {
            CVxIndexRefother* reference = GetReference(TokenIndex(token));
            return reference ? reference->Evaluate(context) : 0;
        }
        default:
            return 0;
    }
}

// For 2 3 4 * + the stack grows to 2, 3, 4; the * turns it into 2, 12 and the + returns 14. The
// stack lies in the expression's own buffer, so the same expression must not be evaluated again,
// by recursion or from another thread, before this call returns.
double CVxIndexExpression::EvaluateTokens(IndexEvalContext* context) {
    const uint32_t n = tokenCount;
    if (n == 0 || !tokens) return 0;
    if (n == 1) return Operand(tokens[0], context);
    // Operands wait on a stack in the scratch half unevaluated: each is evaluated only when its operator is
    // reached, in the operator's own order, so short-circuits and the order of calls are those of the postfix.
    FormulaToken* stack = tokens + n;
    // Each token pushes at most one entry, so depth stays within the n tokens of the scratch half.
    uint32_t depth = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const FormulaToken& token = tokens[i];
        if (token.kind != kTokenOperator) {
            stack[depth++] = token;
            continue;
        }
        // A sequence the parser could not have made (an operator without two operands) is worth 0.
        if (depth < 2) return 0;
        const FormulaToken& left = stack[depth - 2];
        const FormulaToken& right = stack[depth - 1];
        double result = 0;
        switch (token.value[0]) {
            case kOpMul: {
                // The left side gets a statement of its own because C++ does not fix which side of
                // an arithmetic or comparison operator is evaluated first, and calls may depend on
                // that order.
                double l = Operand(left, context);
                result = l * Operand(right, context);
                break;
            }
            case kOpDiv: {
                // The divisor comes first: when it is 0 the result is 0 and the left operand is
                // never evaluated.
                const double r = Operand(right, context);
                result = r == 0 ? 0 : Operand(left, context) / r;
                break;
            }
            case kOpAdd: {
                double l = Operand(left, context);
                result = l + Operand(right, context);
                break;
            }
            case kOpSub: {
                double l = Operand(left, context);
                result = l - Operand(right, context);
                break;
            }
            case kOpLess: {
                double l = Operand(left, context);
                result = l < Operand(right, context);
                break;
            }
            case kOpGreater: {
                double l = Operand(left, context);
                result = l > Operand(right, context);
                break;
            }
            case kOpLessEqual: {
                double l = Operand(left, context);
                result = l <= Operand(right, context);
                break;
            }
            case kOpGreaterEqual: {
                double l = Operand(left, context);
                result = l >= Operand(right, context);
                break;
            }
            case kOpEqual: {
                double l = Operand(left, context);
                result = l == Operand(right, context);
                break;
            }
            case kOpNotEqual: {
                double l = Operand(left, context);
                result = l != Operand(right, context);
                break;
            }
            // Gives 1 or 0. A left operand of 0 settles it and the right one is not evaluated;
            // kOpOr likewise stops at a left operand other than 0.
            case kOpAnd:
                result = Operand(left, context) == 0 ? 0 : Operand(right, context) != 0;
                break;
            case kOpOr:
                result = Operand(left, context) != 0 ? 1 : Operand(right, context) != 0;
                break;
            default:
                result = 0;
                break;
        }
        if (i == n - 1) return result;
        // The result takes the left operand's place as a number, so it is not computed again when
        // a later operator reads it.
        --depth;
        stack[depth - 1] = MakeNumberToken(result);
    }
    // Reached when the last token is not an operator, so nothing joined the remaining operands.
    return 0;
}

// Arguments are expressions themselves, so this descends into nested calls. The references get one
// call on the head, which passes it down its own list.
void CVxIndexExpression::Subscribe(HWND window, int periodKind, int periodParam) {
    for (CVxIndexExpressionFunction* call = functions; call; call = call->next)
        for (CVxIndexFunctionParam* arg = call->arguments; arg; arg = arg->next)
            arg->Subscribe(window, periodKind, periodParam);
    if (references) references->Subscribe(window, periodKind, periodParam);
}

// Only market and index are compared. A reference gets its contract in Subscribe, so before that
// it matches no real one.
bool CVxIndexExpression::ReferencesContract(const STKPTR& contract) const {
    for (const CVxIndexRefother* ref = references; ref; ref = ref->next)
        if (ref->stock.market == contract.market && ref->stock.index == contract.index) return true;
    for (const CVxIndexExpressionFunction* call = functions; call; call = call->next)
        for (const CVxIndexFunctionParam* arg = call->arguments; arg; arg = arg->next)
            if (arg->ReferencesContract(contract)) return true;
    return false;
}

CVxIndexFunctionParam::~CVxIndexFunctionParam() {
    // The rest of the argument list goes iteratively, so a long list never deepens the stack.
    while (next) {
        CVxIndexFunctionParam* rest = next;
        next = rest->next;
        // Cut loose before the delete; otherwise its destructor would also free the nodes behind
        // it, which next already points to.
        rest->next = nullptr;
        delete rest;
    }
}

// ---- CVxIndexFunction

CVxIndexFunction::~CVxIndexFunction() {
    delete arguments;
}

// At most 31 bytes are kept, so the name stays zero-terminated, and the procedure is looked up by
// the shortened name. A null procedure makes the call worth 0.
void CVxIndexFunction::SetName(const char* text, int length) {
    std::memset(name, 0, sizeof name);
    if (length < 0) length = 0;
    if (length > 31) length = 31;
    std::memcpy(name, text, static_cast<size_t>(length));
    proc = GetBuiltinFunctionProc(name);
}

void CVxIndexFunction::ClearCall() {
    proc = nullptr;
    std::memset(name, 0, sizeof name);
    delete arguments;
    arguments = nullptr;
}

// Order matters: the procedure receives the head of this list, and the first argument also carries
// the checkpoints of the call site.
void CVxIndexFunction::AddArgument(CVxIndexFunctionParam* argument) {
    CVxIndexFunctionParam** link = &arguments;
    while (*link) link = &(*link)->next;
    *link = argument;
}

double CVxIndexFunction::Call(IndexEvalContext* context) {
    return proc ? proc(context, arguments) : 0;
}

CVxIndexExpressionFunction::~CVxIndexExpressionFunction() {
    while (next) {
        CVxIndexExpressionFunction* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
}

// ---- CVxIndexRefother

CVxIndexRefother::CVxIndexRefother() : stock(255, 255, 0xFFFF) {}

// The release names the window given to Subscribe, because the subscription was made for that pair
// of agent and window.
CVxIndexRefother::~CVxIndexRefother() {
    if (agentId != -1) {
        DataAgentRelease(agentId, reinterpret_cast<intptr_t>(window), 0);
        agentId = -1;
    }
    while (next) {
        CVxIndexRefother* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
}

// The new series is requested before the old one is released, so the two subscriptions overlap
// without a gap. The result is false only for an empty code; an instrument that was not found
// still gives true.
bool CVxIndexRefother::Subscribe(HWND newWindow, int periodKind, int periodParam) {
    if (next) next->Subscribe(newWindow, periodKind, periodParam);
    const int32_t oldAgent = agentId;
    const HWND oldWindow = window;
    agentId = -1;
    if (!code[0]) {
        if (oldAgent != -1) DataAgentRelease(oldAgent, reinterpret_cast<intptr_t>(oldWindow), 0);
        return false;
    }
    window = newWindow;
    // The code may fill all 32 bytes without a terminator; the 33rd byte supplies it.
    char key[33] = {};
    std::memcpy(key, code, sizeof code);
    NAMEITEM* item = nullptr;
    int where = market;
    // 255 means the market is not known: the search starts at market 0, and the market found is
    // kept, so later subscriptions look there directly.
    if (market == 255) {
        where = 0;
        item = FindInstrumentFrom(key, where);
        if (item) market = static_cast<uint8_t>(where);
    } else {
        item = FindInstrument(key, where);
    }
    if (item) {
        stock = STKPTR(static_cast<uint8_t>(where), item->variety, item->ownIndex);
        priceScale = static_cast<int32_t>(item->divisor ? item->divisor : 1000);
        DataAgentRequestInfo info{};
        info.stock = stock;
        info.type = static_cast<DataAgentType>(periodKind);
        info.period = periodParam;
        info.subscriber = reinterpret_cast<intptr_t>(window);
        info.mode = 0;
        agentId = DataAgentRequest(info);
    } else {
        // agentId stays -1 here, so Evaluate returns 0 until a later Subscribe finds the
        // instrument.
        stock = STKPTR(255, 255, 0xFFFF);
    }
    if (oldAgent != -1) DataAgentRelease(oldAgent, reinterpret_cast<intptr_t>(oldWindow), 0);
    return true;
}

// Evaluates on the other contract's own series: the time of the caller's current bar is looked up
// there, and proc runs in a second context placed on the bar found. Without such a bar the value
// is 0. The agent and its bars are fetched anew on each call, and no pointer to them is kept.
double CVxIndexRefother::Evaluate(IndexEvalContext* context) {
    if (agentId == -1 || !proc || !context || !context->bars || context->current >= context->barCount) return 0;
    CDataAgent* agent = GetDataAgent(agentId);
    if (!agent) return 0;
    void* buffer = nullptr;
    int count = 0;
    agent->GetData(&buffer, &count);
    BarRecord* bars = static_cast<BarRecord*>(buffer);
    const int found = FindBarAtOrBefore(bars, count, context->bars[context->current].time);
    if (found < 0) return 0;
    // Period and index come from the caller; contract, bars, position and price scale belong to
    // the reference. It takes a serial of its own, and proc gets no arguments.
    IndexEvalContext own{};
    own.periodKind = context->periodKind;
    own.periodParam = context->periodParam;
    own.index = context->index;
    std::memcpy(own.code, code, sizeof own.code);
    own.contract = GetNameItem(stock);
    own.bars = bars;
    own.barCount = static_cast<uint32_t>(count);
    own.current = static_cast<uint32_t>(found);
    own.priceScale = static_cast<uint32_t>(priceScale);
    own.serial = NextEvalSerial();
    return proc(&own, nullptr);
}
