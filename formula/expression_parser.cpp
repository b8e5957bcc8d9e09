// The expression parser: a checking pass that counts tokens, then a shunting-yard pass that builds them.
#include "formula/expression_parser.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "core/guarded_heap.h"
#include "formula/builtin_table.h"
#include "formula/compiler_messages.h"
#include "formula/formula_text.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "formula/parse_support.h"
#include "marketdata/instrument_lookup.h"

namespace {

// Calls nest by recursion; a formula nesting deeper than any real one is refused before it can exhaust the stack.
constexpr int kMaxCallDepth = 200;
int callDepth = 0;

// Counts the calls open in ParseFunctionArgs; the destructor takes the level back on every return,
// failures included, so a refused formula leaves the count where it was.
struct DepthGuard {
    DepthGuard() { ++callDepth; }
    ~DepthGuard() { --callDepth; }
};

using parse::At;
using parse::Fail;
using parse::IsDigit;
using parse::IsUpper;
using parse::SpanAt;

// A nested parser reports its error relative to the place it was started from. Adding the distance
// from text to that place makes the position relative to the caller's text: an error at 6 in a
// call that begins at offset 4 becomes 10. The result is 0 so that callers can return it as their
// own failure.
int AddOffset(CVxIndex* index, const char* text, const char* at) {
    index->errorPos += static_cast<int32_t>(at - text);
    return 0;
}

// The backward scan may look before the expression into the formula it belongs to, never before the formula.
const char* ScanBound(const CVxIndex* index, const char* text) {
    // The addresses are compared as integers because text may lie outside the formula's block, and
    // ordering pointers into different objects has no defined result.
    const auto t = reinterpret_cast<uintptr_t>(text);
    const auto f = reinterpret_cast<uintptr_t>(index->formula);
    if (index->formula && t >= f && t < f + GuardedSize(index->formula)) return index->formula;
    return text;
}

// PushOperator emits stacked operators whose code is below this limit before it stacks op, so the
// operator codes serve as precedence levels: a higher limit lets more waiting operators go first.
// Codes and limits have to change together. OR falls to the default and has the highest limit, 16.
uint8_t Bound(uint8_t op) {
    switch (op) {
        case kOpMul:
        case kOpDiv:
            return 6;
        case kOpAdd:
        case kOpSub:
            return 8;
        case kOpLess:
        case kOpGreater:
        case kOpLessEqual:
        case kOpGreaterEqual:
            return 12;
        case kOpEqual:
        case kOpNotEqual:
            return 14;
        case kOpAnd:
            return 15;
        default:
            return 16;
    }
}

// The mark is below every limit Bound returns, so the loops that pop operators must test for it by
// name; the comparison alone would carry it into the output.
constexpr uint8_t kBracketMark = 0;

// The state of one run of RunScan. Both passes go through the same code and differ in whether
// expression is set, so what the check accepts and counts is what the build emits. tokenCount
// covers open brackets too, which makes it large enough for the output and for the operator stack.
struct Scan {
    CVxIndex* index;
    const char* text;
    const char* bound;
    bool noContractCheck;
    bool* whole;
    uint32_t tokenCount = 0;
    // Second pass only.
    CVxIndexExpression* expression = nullptr;
    FormulaToken* out = nullptr;
    uint32_t outCount = 0;
    FormulaToken* stack = nullptr;
    uint32_t stackCount = 0;
    int32_t functionCount = 0;
    int32_t referenceCount = 0;

    bool Building() const { return expression != nullptr; }
    void Emit(const FormulaToken& token) { out[outCount++] = token; }
    void PushOperator(uint8_t op) {
        // Stops at an open bracket, so operators waiting outside it stay on the stack until the
        // bracket is closed.
        while (stackCount && stack[stackCount - 1].value[0] != kBracketMark &&
               stack[stackCount - 1].value[0] < Bound(op))
            out[outCount++] = stack[--stackCount];
        stack[stackCount++] = MakeOperatorToken(op);
    }
    void CloseBracket() {
        while (stackCount && stack[stackCount - 1].value[0] != kBracketMark) out[outCount++] = stack[--stackCount];
        // Drops the bracket mark itself, which never reaches the output.
        if (stackCount) --stackCount;
    }
    void Finish() {
        while (stackCount) out[outCount++] = stack[--stackCount];
    }
};

// A sign is unary when an operand follows it and the word before it opens the expression or a bracket, or is a
// comparison, '=', AND or OR.
bool IsUnarySign(const Scan& s, const char* sign) {
    // A sign after '*' or '/' is not unary: in A*-B the word before the minus is '*', which is not
    // among the openers, so the minus is taken as binary and refused because '*' still waits for
    // its operand.
    const char* next = SkipBlanksAndComments(sign + 1);
    const unsigned char b = At(next);
    const bool operandFollows =
        b == '(' || b == '_' || IsUpper(b) || IsDigit(b) || IsLeadByte(b) || (b == '.' && IsDigit(At(next + 1)));
    if (!operandFollows) return false;
    // Has to come before the backward scan, which would otherwise start one byte in front of the
    // bound.
    if (sign == s.bound) return true;
    const char* back = SkipBlanksAndCommentsBack(sign - 1, s.bound);
    // What stands before the sign belongs to the enclosing formula, such as the comma before a
    // later argument, so the sign opens this expression.
    if (back < s.text) return true;
    char word[64];
    const int length = ScanWordBackward(back, s.bound, word);
    if (back - length + 1 < s.text) return true;
    for (const char* opener : {"(", "=", ">", "<", "AND", "OR"})
        if (std::strcmp(word, opener) == 0) return true;
    return false;
}

// Returns the bytes consumed, or 0 on failure. The stop character, a ')' without its own '('
// included, is left for the caller. An expression that stops on its first byte also gives 0, but
// with no error set, which ParseFunctionArgs has to tell apart.
int RunScan(Scan& s) {
    CVxIndex* index = s.index;
    const char* text = s.text;
    const char* p = text;
    // operand says that an operand has been read, pending that a binary operator waits for its
    // right side. Both are false at the start, an operand makes them true and false, an operator
    // true and true. So operand && !pending on meeting another operand means two stand side by
    // side, as in "A 5".
    bool operand = false, pending = false;
    int depth = 0;

    // p moves on only after the test, so the error marks the operator itself: in A+*B it points at
    // '*', offset 2.
    auto binary = [&](uint8_t op, int length) {
        if (!operand || pending) return Fail(index, kMsgSyntax, text, p, length);
        pending = true;
        ++s.tokenCount;
        if (s.Building()) s.PushOperator(op);
        p += length;
        return 1;
    };

    for (;;) {
        const unsigned char b = At(p);
        if (b == 0 || b == ',' || b == ';' || (b == ')' && depth == 0)) break;
        if (IsFormulaBlank(b)) {
            p = SkipBlanksAndComments(p);
            continue;
        }
        if (IsUpper(b) || b == '_' || IsLeadByte(b)) {
            const int length = ScanIdentifier(p);
            if (length == 0) return Fail(index, kMsgBadChar, text, p, 1);
            const char* after = p + length;
            // Tested before the name lookups, so these two words are operators even where a
            // parameter or variable has the same name.
            if ((length == 3 && std::memcmp(p, "AND", 3) == 0) || (length == 2 && std::memcmp(p, "OR", 2) == 0)) {
                if (!binary(length == 3 ? kOpAnd : kOpOr, length)) return 0;
                continue;
            }
            const bool call = ExpectChar(after, '(') != nullptr;
            if (length > 15) return Fail(index, call ? kMsgNoSuchFunction : kMsgUndefined, text, p, length);
            BuiltinFunctionInfo info;
            const bool builtin = FindBuiltinFunctionN(p, length, &info);
            if (!call) {
                const int param = index->FindParam(p, length);
                // The order of lookup is parameter, variable, built-in that needs no arguments,
                // then the line being compiled. An earlier match hides the later ones, so a
                // variable may take the name of a built-in used without brackets.
                const int variable = param < 0 ? index->FindVariable(p, length) : -1;
                const bool bare = param < 0 && variable < 0 && builtin && info.minArgs == 0;
                const CVxIndexVariable* current = index->currentVariable;
                // The terminator is compared as well, so that MA1 does not match a current line
                // named MA10.
                const bool self = param < 0 && variable < 0 && !bare && current && length <= 15 &&
                                  std::memcmp(current->name, p, static_cast<size_t>(length)) == 0 &&
                                  current->name[length] == 0;
                if (param < 0 && variable < 0 && !bare && !self) return Fail(index, kMsgUndefined, text, p, length);
                if (operand && !pending) return Fail(index, kMsgSyntax, text, p, 1);
                if (bare && (info.flags & kBuiltinWholeSeries)) *s.whole = true;
                if (s.Building()) {
                    if (param >= 0) {
                        s.Emit(MakeIndexToken(kTokenParam, param));
                    } else if (variable >= 0) {
                        s.Emit(MakeIndexToken(kTokenVariable, variable));
                    } else if (bare) {
                        auto* node = new (std::nothrow) CVxIndexExpressionFunction;
                        if (!node) {
                            s.expression->Clear();
                            return Fail(index, kMsgNoMemory, text, p, 1);
                        }
                        node->SetName(p, length);
                        s.expression->AddFunction(node);
                        // The token carries the node's position among the functions added, so each
                        // AddFunction must go with exactly one step of functionCount.
                        s.Emit(MakeIndexToken(kTokenFunction, s.functionCount++));
                    } else {
                        // Index -1 stands for the line's own name, which FindVariable did not
                        // find.
                        s.Emit(MakeIndexToken(kTokenVariable, -1));
                    }
                }
            } else {
                if (!builtin)
                    return Fail(index, IsDrawFunctionName(p, length) ? kMsgDrawAlone : kMsgNoSuchFunction, text, p,
                                length);
                if (index->FindVariable(p, length) >= 0) return Fail(index, kMsgFunctionIsVariable, text, p, length);
                if (index->FindParam(p, length) >= 0) return Fail(index, kMsgFunctionIsParam, text, p, length);
                if (operand && !pending) return Fail(index, kMsgSyntax, text, p, 1);
                // Stays null in the checking pass, and ParseFunctionArgs then checks the arguments
                // without building them.
                CVxIndexExpressionFunction* node = nullptr;
                if (s.Building()) {
                    node = new (std::nothrow) CVxIndexExpressionFunction;
                    if (!node) {
                        s.expression->Clear();
                        return Fail(index, kMsgNoMemory, text, p, 1);
                    }
                }
                const int n = ParseFunctionArgs(index, p, node, s.noContractCheck, s.whole);
                if (!n) {
                    // The node has not been handed to the expression yet, so it is freed here;
                    // after AddFunction it must not be.
                    delete node;
                    return AddOffset(index, text, p);
                }
                if (node) {
                    s.expression->AddFunction(node);
                    s.Emit(MakeIndexToken(kTokenFunction, s.functionCount++));
                }
                // n was counted from the name, so it already covers the name and both brackets.
                after = p + n;
            }
            operand = true;
            pending = false;
            // A call is one token here however long it is, since its arguments are kept in
            // expressions of their own.
            ++s.tokenCount;
            p = after;
            continue;
        }
        if (b == '\'') {
            const char* close = std::strchr(p + 1, '\'');
            if (!close) return Fail(index, kMsgNoClosingQuote, text, p, 1);
            // A text is only ever the first operand of its expression.
            if (operand) return Fail(index, kMsgSyntax, text, p, 1);
            if (s.Building()) s.Emit(MakeStringToken(p + 1, static_cast<int>(close - p - 1)));
            operand = true;
            pending = false;
            ++s.tokenCount;
            p = close + 1;
            continue;
        }
        if (IsDigit(b) || b == '.') {
            const bool leadingPoint = b == '.';
            if (leadingPoint && !IsDigit(At(p + 1))) {
                if (IsFormulaBlank(At(p + 1))) return Fail(index, kMsgSyntax, text, p, 1);
                return Fail(index, kMsgSyntax, text, p + 1, SpanAt(p + 1));
            }
            const char* q = p;
            bool point = false;
            // Takes digits and at most one point: 12.5 and 12. pass, while 1.5.2 fails at the
            // second point, offset 3. A sign is never part of the number; it is handled as an
            // operator.
            while (IsDigit(At(q)) || *q == '.') {
                if (*q == '.') {
                    if (point) return Fail(index, kMsgBadNumber, text, q, 1);
                    point = true;
                }
                ++q;
            }
            const int length = static_cast<int>(q - p);
            if (length > 31) return Fail(index, kMsgNumberTooLong, text, p, length);
            if (operand && !pending) return Fail(index, kMsgSyntax, text, p, 1);
            // A number written with a leading point may not follow a binary operator.
            if (leadingPoint && pending) return Fail(index, kMsgOperatorMisused, text, p, 1);
            if (s.Building()) s.Emit(MakeNumberToken(NumberTextToDouble(p, length)));
            operand = true;
            pending = false;
            ++s.tokenCount;
            p = q;
            continue;
        }
        if (b == '+' || b == '-') {
            if (IsUnarySign(s, p)) {
                // The two flags are equal where an operand is due, at the start or after a binary
                // operator. In 5(-B) the bracket makes the minus look unary, but 5 is already
                // complete, so it is refused here.
                if (operand != pending) return Fail(index, kMsgSyntax, text, p, 1);
                if (b == '-') {
                    // A unary minus is built as a subtraction from zero: -A gives 0, A, minus.
                    // That takes two tokens beyond the operand, and the count must include them or
                    // the buffer would be too small. A unary plus adds nothing. The flags stay as
                    // they are, since IsUnarySign has already seen an operand begin.
                    s.tokenCount += 2;
                    if (s.Building()) {
                        s.Emit(MakeNumberToken(0));
                        s.PushOperator(kOpSub);
                    }
                }
                ++p;
                continue;
            }
            if (!binary(b == '+' ? kOpAdd : kOpSub, 1)) return 0;
            continue;
        }
        if (b == '*' || b == '/' || b == '=') {
            if (!binary(b == '*' ? kOpMul : b == '/' ? kOpDiv : kOpEqual, 1)) return 0;
            continue;
        }
        if (b == '<' || b == '>') {
            // The second character is tried first, so that >= is not split into > and a stray =.
            const char second = p[1];
            int ok;
            if (b == '<')
                ok = second == '='   ? binary(kOpLessEqual, 2)
                     : second == '>' ? binary(kOpNotEqual, 2)
                                     : binary(kOpLess, 1);
            else
                ok = second == '=' ? binary(kOpGreaterEqual, 2) : binary(kOpGreater, 1);
            if (!ok) return 0;
            continue;
        }
        if (b == '(') {
            ++depth;
            // The bracket never appears in the output, but its mark takes a place on the operator
            // stack, which is sized from this count. The operand flags are left alone, so a
            // missing operator before the bracket shows up at the first operand inside it.
            ++s.tokenCount;
            if (s.Building()) s.stack[s.stackCount++] = MakeOperatorToken(kBracketMark);
            ++p;
            continue;
        }
        if (b == ')') {
            // Cannot fall below zero: a ')' at depth 0 has already ended the loop.
            --depth;
            if (s.Building()) s.CloseBracket();
            ++p;
            continue;
        }
        if (b == '"') {
            if (operand && !pending) return Fail(index, kMsgSyntax, text, p, 1);
            // Follows the same ownership as a call: the node belongs to this function until
            // AddReference, and its token holds its position among the references.
            CVxIndexRefother* node = nullptr;
            if (s.Building()) {
                node = new (std::nothrow) CVxIndexRefother;
                if (!node) {
                    s.expression->Clear();
                    return Fail(index, kMsgNoMemory, text, p, 1);
                }
            }
            const int n = ParseCrossReference(index, p, node, s.noContractCheck);
            if (!n) {
                delete node;
                return AddOffset(index, text, p);
            }
            if (node) {
                s.expression->AddReference(node);
                s.Emit(MakeIndexToken(kTokenReference, s.referenceCount++));
            }
            operand = true;
            pending = false;
            ++s.tokenCount;
            p += n;
            continue;
        }
        // Also a '{' right after a token: inside an expression a comment must follow a blank.
        return Fail(index, kMsgBadChar, text, p, 1);
    }
    // Catches an expression that ends on an operator, such as A+.
    if (pending) return Fail(index, kMsgUnexpectedEnd, text, p, SpanAt(p));
    if (depth > 0) return Fail(index, kMsgBrackets, text, p, SpanAt(p));
    if (s.Building()) s.Finish();
    return static_cast<int>(p - text);
}

// Applied after a comma only. A ')' is not in the set either, so a list that ends in a comma, as
// in F(A,), is refused.
bool IsArgumentStart(unsigned char b) {
    return IsUpper(b) || IsDigit(b) || b == '_' || b == '+' || b == '-' || b == '(' || b == '.' || IsLeadByte(b);
}

}  // namespace

// With a null expression the text is just checked and measured. Otherwise it is scanned twice, and
// since a call's arguments come back through here in both passes, an argument nested d calls deep
// is scanned d + 2 times: twice at the top level, three times inside one call.
int ParseExpression(CVxIndex* index, const char* text, CVxIndexExpression* expression, bool noContractCheck,
                    bool* whole) {
    bool ownWhole = false;
    Scan check{index, text, ScanBound(index, text), noContractCheck, whole ? whole : &ownWhole};
    const int length = RunScan(check);
    if (!length || !expression) return length;

    // One buffer holds the output and, in its second half, the operator stack; evaluation reuses that half.
    const uint32_t room = check.tokenCount ? check.tokenCount : 1;
    // Clearing comes after the check, so a text that fails the check leaves the old content of
    // expression untouched.
    expression->Clear();
    if (!expression->ReserveTokens(room)) return Fail(index, kMsgNoMemory, text, text + length, SpanAt(text + length));
    Scan build{index, text, check.bound, noContractCheck, check.whole};
    build.expression = expression;
    build.out = expression->tokens;
    // For A+B*2 the check counts 5 tokens, so the output takes places 0 to 4 and the stack starts
    // at 5. Neither half is tested for overflow while building; the count from the check is what
    // keeps them apart.
    build.stack = expression->tokens + room;
    // A failure in this pass can leave nodes already attached, so the expression is cleared and
    // never keeps a half-built token list.
    const int built = RunScan(build);
    if (built)
        expression->tokenCount = build.outCount;
    else
        expression->Clear();
    return built;
}

// Returns the bytes from text through the closing ')'. A null call means checking only, and a null
// whole means that the caller does not need the flag.
int ParseFunctionArgs(CVxIndex* index, const char* text, CVxIndexFunction* call, bool noContractCheck, bool* whole) {
    bool ownWhole = false;
    if (!whole) whole = &ownWhole;
    const char* name = SkipBlanksAndComments(text);
    if (!IsUpper(At(name)) && *name != '_') return Fail(index, kMsgSyntax, text, name, SpanAt(name));
    const char* p = name;
    while (IsUpper(At(p)) || IsDigit(At(p)) || *p == '_') ++p;
    const int nameLength = static_cast<int>(p - name);
    const char* open = SkipBlanksAndComments(p);
    if (*open != '(') return Fail(index, kMsgSyntax, text, open, SpanAt(open));
    BuiltinFunctionInfo info;
    if (nameLength > 15 || !FindBuiltinFunctionN(name, nameLength, &info))
        return Fail(index, kMsgNoSuchFunction, text, name, nameLength);
    // Tested before the guard counts this call, so 200 calls can be open at once and the 201st is
    // refused, with the out-of-memory message.
    if (callDepth >= kMaxCallDepth) return Fail(index, kMsgNoMemory, text, name, nameLength);
    DepthGuard depth;
    // Set but never cleared, so one such function at whatever depth marks the entire expression.
    if (info.flags & kBuiltinWholeSeries) *whole = true;
    if (call) call->SetName(name, nameLength);

    // Also drops the arguments already attached to call. A node that is not attached yet has to be
    // deleted before this is used.
    auto fail = [&](const char* message, const char* at, int32_t length) {
        if (call) call->ClearCall();
        return Fail(index, message, text, at, length);
    };
    p = SkipBlanksAndComments(open + 1);
    int count = 0;
    while (*p != ')') {
        const char* argument = p;
        CVxIndexFunctionParam* node = nullptr;
        if (call) {
            node = new (std::nothrow) CVxIndexFunctionParam;
            if (!node) return fail(kMsgNoMemory, argument, SpanAt(argument));
        }
        const int n = ParseExpression(index, argument, node, noContractCheck, whole);
        if (!n) {
            delete node;
            if (call) call->ClearCall();
            // ParseExpression gives 0 without a message when the argument is empty, as in F(,5),
            // so the error is set here. An error that is already set just needs its position
            // moved.
            if (!index->errorText[0]) return Fail(index, kMsgSyntax, text, argument, SpanAt(argument));
            return AddOffset(index, text, argument);
        }
        // Tested after the argument is parsed, so that n can mark its full length. With a maximum
        // of 2, the third argument arrives with count at 2 and is refused.
        if (count >= info.maxArgs) {
            delete node;
            return fail(kMsgTooManyArgs, argument, n);
        }
        if (node) call->AddArgument(node);
        p = argument + n;
        if (*p == ',') {
            // A text or a reference to another contract can only be the first argument.
            p = SkipBlanksAndComments(p + 1);
            // ParseExpression also stops at ';' and at the end of the text; there the closing
            // bracket is missing.
            if (!IsArgumentStart(At(p))) return fail(kMsgSyntax, p, SpanAt(p));
        } else if (*p != ')') {
            return fail(kMsgSyntax, p, SpanAt(p));
        }
        ++count;
    }
    if (count < info.minArgs) return fail(kMsgTooFewArgs, name, nameLength);
    return static_cast<int>(p + 1 - text);
}

// Reads "CODE$TYPE", with text at the opening quote, and returns the length with both quotes. The
// type has to name a built-in function. With a null reference everything is checked and nothing is
// stored.
int ParseCrossReference(CVxIndex* index, const char* text, CVxIndexRefother* reference, bool noContractCheck) {
    const char* close = std::strchr(text + 1, '"');
    if (!close) return Fail(index, kMsgNoClosingDoubleQuote, text, text, 1);
    const char* dollar = static_cast<const char*>(std::memchr(text + 1, '$', static_cast<size_t>(close - text - 1)));
    if (!dollar) return Fail(index, kMsgOnlyCrossReference, text, text, 1);

    const char* code = text + 1;
    if (IsFormulaBlank(At(code))) code = SkipBlanksAndComments(code);
    // Skipping blanks and comments may run past the '$', so the start is held at it; codeLast then
    // falls one before code and the length comes out as 0.
    if (code > dollar) code = dollar;
    const char* codeLast = code < dollar ? SkipBlanksAndCommentsBack(dollar - 1, code) : code - 1;
    const int codeLength = static_cast<int>(codeLast - code + 1);
    if (codeLength <= 0) return Fail(index, kMsgNoContractCode, text, dollar, 1);
    // A stock code may carry its exchange: SH or SZ and six digits.
    bool prefixed = codeLength == 8 && (code[0] == 'S' || code[0] == 's') &&
                    (code[1] == 'H' || code[1] == 'h' || code[1] == 'Z' || code[1] == 'z');
    for (int i = 2; prefixed && i < 8; ++i) prefixed = IsDigit(At(code + i));
    if (codeLength > 6 && !prefixed) return Fail(index, kMsgCodeTooLong, text, code, codeLength);

    char key[16] = {};
    // 255 means that no exchange was named, and the lookup then searches by code alone. SH600000
    // becomes key 600000 with market 0, and the same digits after SZ get market 1.
    int market = 255;
    if (prefixed) {
        std::memcpy(key, code + 2, 6);
        market = code[1] == 'H' || code[1] == 'h' ? 0 : 1;
    } else {
        std::memcpy(key, code, static_cast<size_t>(codeLength));
    }
    // Only the key is raised to upper case; the text, and with it the error position, stays as
    // written.
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!noContractCheck) {
        int where = 0;
        const bool found =
            market == 255 ? FindInstrumentFrom(key, where) != nullptr : FindInstrument(key, market) != nullptr;
        if (!found) return Fail(index, kMsgNoSuchContract, text, code, codeLength);
    }

    const char* type = dollar + 1;
    if (IsFormulaBlank(At(type))) type = SkipBlanksAndComments(type);
    if (type > close) type = close;
    const char* typeLast = type < close ? SkipBlanksAndCommentsBack(close - 1, type) : type - 1;
    const int typeLength = static_cast<int>(typeLast - type + 1);
    if (typeLength <= 0) return Fail(index, kMsgNoDataType, text, dollar, 1);
    BuiltinFunctionInfo info;
    if (typeLength > 15 || !FindBuiltinFunctionN(type, typeLength, &info))
        return Fail(index, kMsgNoSuchDataType, text, type, typeLength);
    // A reference has no place to write arguments, so a function that can take some is refused.
    if (info.maxArgs != 0) return Fail(index, kMsgDataTypeNotReferable, text, type, typeLength);

    if (reference) {
        reference->market = static_cast<uint8_t>(market);
        std::memset(reference->code, 0, sizeof reference->code);
        // Copies all 16 bytes of key, so the code field must be at least that long; the memset
        // clears whatever lies beyond.
        std::memcpy(reference->code, key, sizeof key);
        reference->proc = info.proc;
    }
    return static_cast<int>(close + 1 - text);
}
