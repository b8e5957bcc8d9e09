// Compiled formula expressions: the postfix token sequence, the built-in calls it makes and the cross-contract
// references it reads.
#pragma once

#include <cstdint>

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
    kOpMul = 4, kOpDiv = 5, kOpAdd = 6, kOpSub = 7, kOpLess = 8, kOpGreater = 9, kOpLessEqual = 10,
    kOpGreaterEqual = 11, kOpEqual = 12, kOpNotEqual = 13, kOpAnd = 14, kOpOr = 15,
};

FormulaToken MakeOperatorToken(uint8_t op);
FormulaToken MakeNumberToken(double value);
FormulaToken MakeIndexToken(uint8_t kind, int32_t index);
FormulaToken MakeStringToken(const char* text, int length);
double TokenNumber(const FormulaToken& token);
int32_t TokenIndex(const FormulaToken& token);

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
    double Evaluate(IndexEvalContext* context);
    void Subscribe(HWND window, int periodKind, int periodParam);
    bool ReferencesContract(const STKPTR& contract) const;

    FormulaToken* tokens = nullptr;
    uint32_t tokenCount = 0;
    CVxIndexExpressionFunction* functions = nullptr;
    CVxIndexRefother* references = nullptr;

  private:
    double Operand(const FormulaToken& token, IndexEvalContext* context);
};

class CVxIndexFunctionParam : public CVxIndexExpression {
  public:
    ~CVxIndexFunctionParam() override;
    CVxIndexFunctionParam* next = nullptr;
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
