// Compiled formula expressions: the postfix token sequence, the built-in calls it makes and the cross-contract
// references it reads.
#pragma once

#include <cstdint>
#include <cstring>

#include "formula/builtin_table.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

struct IndexEvalContext;

#pragma pack(push, 1)
struct FormulaToken {
    uint8_t kind;
    uint8_t value[8];
};
#pragma pack(pop)
static_assert(sizeof(FormulaToken) == 9);

enum : uint8_t {
    kTokenOperator = 0,
    kTokenNumber = 1,
    kTokenParam = 2,
    kTokenFunction = 3,
    kTokenVariable = 4,
    kTokenReference = 5,
    kTokenString = 6,
};

enum : uint8_t {
    kOpMul = 4,
    kOpDiv = 5,
    kOpAdd = 6,
    kOpSub = 7,
    kOpLess = 8,
    kOpGreater = 9,
    kOpLessEqual = 10,
    kOpGreaterEqual = 11,
    kOpEqual = 12,
    kOpNotEqual = 13,
    kOpAnd = 14,
    kOpOr = 15,
};

// Inline: the evaluator reads a token or two per operator on every bar.
inline FormulaToken MakeOperatorToken(uint8_t op) {
    FormulaToken t{kTokenOperator, {}};
    t.value[0] = op;
    return t;
}

inline FormulaToken MakeNumberToken(double value) {
    FormulaToken t{kTokenNumber, {}};
    std::memcpy(t.value, &value, sizeof value);
    return t;
}

inline FormulaToken MakeIndexToken(uint8_t kind, int32_t index) {
    FormulaToken t{kind, {}};
    std::memcpy(t.value, &index, sizeof index);
    return t;
}

inline FormulaToken MakeStringToken(const char* text, int length) {
    FormulaToken t{kTokenString, {}};
    // Seven bytes at most, so the value stays zero-terminated.
    std::memcpy(t.value, text, static_cast<size_t>(length < 0 ? 0 : length > 7 ? 7 : length));
    return t;
}

inline double TokenNumber(const FormulaToken& token) {
    double value;
    std::memcpy(&value, token.value, sizeof value);
    return value;
}

inline int32_t TokenIndex(const FormulaToken& token) {
    int32_t index;
    std::memcpy(&index, token.value, sizeof index);
    return index;
}

class CVxIndexExpressionFunction;
class CVxIndexRefother;

class CVxIndexExpression {
  public:
    CVxIndexExpression() = default;
    CVxIndexExpression(const CVxIndexExpression&) = delete;
    CVxIndexExpression& operator=(const CVxIndexExpression&) = delete;
    virtual ~CVxIndexExpression();

    void Clear();
    // Sizes the buffer for count tokens plus the scratch half and copies them in; false without memory.
    bool SetTokens(const FormulaToken* source, uint32_t count);
    // Sizes the buffer for count tokens plus the scratch half, reusing it when large enough; no tokens remain.
    bool ReserveTokens(uint32_t count);
    void AddFunction(CVxIndexExpressionFunction* node);
    void AddReference(CVxIndexRefother* node);
    CVxIndexExpressionFunction* GetFunction(int i) const;
    CVxIndexRefother* GetReference(int i) const;
    // The value at the context's current bar. The two commonest arguments, a number and a bare call, go straight
    // through; anything else is reduced from its postfix tokens.
    double Evaluate(IndexEvalContext* context);
    void Subscribe(HWND window, int periodKind, int periodParam);
    bool ReferencesContract(const STKPTR& contract) const;

    FormulaToken* tokens = nullptr;
    uint32_t tokenCount = 0;
    CVxIndexExpressionFunction* functions = nullptr;
    CVxIndexRefother* references = nullptr;
    // The pass that last evaluated this expression as a whole line (0 for none); index_calc.cpp keeps it.
    uint64_t lastPass = 0;

  private:
    enum class Shape : uint8_t { Unbound, Number, Call, Tokens };
    double EvaluateTokens(IndexEvalContext* context);
    double Operand(const FormulaToken& token, IndexEvalContext* context);
    CVxIndexExpressionFunction* Call(int32_t i);
    // Resolves the calls by number and the shape; redone after the tokens or the calls change.
    void Bind();
    void Unbind();

    Shape shape_ = Shape::Unbound;
    double number_ = 0;
    CVxIndexExpressionFunction* single_ = nullptr;
    // The first calls by number, so evaluation neither walks the list for them nor allocates.
    static constexpr uint32_t kCallTable = 8;
    CVxIndexExpressionFunction* callTable_[kCallTable] = {};
    uint32_t callTableCount_ = 0;
};

// The values a recursive average reached at the last bars of a line's pass, in rising bar order, for the line's next
// pass to continue from.
struct BarCheckpoints {
    static constexpr uint32_t kCapacity = 4;
    uint64_t pass = 0;
    uint32_t count = 0;
    uint32_t bars[kCapacity] = {};
    double values[kCapacity] = {};
};

class CVxIndexFunctionParam : public CVxIndexExpression {
  public:
    ~CVxIndexFunctionParam() override;
    CVxIndexFunctionParam* next = nullptr;
    // Kept on a call's first argument, which stands for the call site.
    BarCheckpoints checkpoints;
};

class CVxIndexFunction {
  public:
    CVxIndexFunction() = default;
    CVxIndexFunction(const CVxIndexFunction&) = delete;
    CVxIndexFunction& operator=(const CVxIndexFunction&) = delete;
    virtual ~CVxIndexFunction();

    void SetName(const char* text, int length);
    void ClearCall();
    void AddArgument(CVxIndexFunctionParam* argument);
    double Call(IndexEvalContext* context);

    BuiltinFunctionProc proc = nullptr;
    char name[32] = {};
    CVxIndexFunctionParam* arguments = nullptr;
};

class CVxIndexExpressionFunction : public CVxIndexFunction {
  public:
    ~CVxIndexExpressionFunction() override;
    CVxIndexExpressionFunction* next = nullptr;
};

class CVxIndexRefother {
  public:
    CVxIndexRefother();
    CVxIndexRefother(const CVxIndexRefother&) = delete;
    CVxIndexRefother& operator=(const CVxIndexRefother&) = delete;
    ~CVxIndexRefother();

    // Subscribes the rest of the list first, then this node.
    bool Subscribe(HWND window, int periodKind, int periodParam);
    // The value at the context's current bar. The two commonest arguments, a number and a bare call, go straight
    // through; anything else is reduced from its postfix tokens.
    double Evaluate(IndexEvalContext* context);

    uint8_t market = 255;
    char code[32] = {};
    STKPTR stock;
    int32_t priceScale = 0;
    int32_t agentId = -1;
    HWND window = nullptr;
    BuiltinFunctionProc proc = nullptr;
    CVxIndexRefother* next = nullptr;
};

inline double CVxIndexExpression::Evaluate(IndexEvalContext* context) {
    if (shape_ == Shape::Unbound) Bind();
    switch (shape_) {
        case Shape::Number:
            return number_;
        case Shape::Call:
            return single_->proc ? single_->proc(context, single_->arguments) : 0;
        default:
            return EvaluateTokens(context);
    }
}
