// The formula compiler: the statement loop, line statements with their attributes, and the REFLINE declaration.
#include "formula/formula_compiler.h"

#include <cstring>
#include <new>

#include "core/guarded_heap.h"
#include "formula/attribute_words.h"
#include "formula/compiler_messages.h"
#include "formula/draw_statement_parser.h"
#include "formula/expression_parser.h"
#include "formula/formula_text.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "formula/parse_support.h"
#include "win32/winuser.h"

namespace {

using parse::At;
using parse::Fail;
using parse::IsDigit;
using parse::SpanAt;

// Turns formula text into an indicator's variables, reference lines and drawing statements. Text
// from a window or a caller is brought into the indicator's own buffer, upper-cased there, and
// consumed by one parsing call per statement. Each parsing level reports an error relative to the
// text it was given, and its caller adds its own offset, so the final position counts from the
// start of the buffer. Results gather in the indicator itself. Earlier results are therefore
// dropped before a compile starts, and a failure clears whatever had been gathered.
bool StartsWith(const char* p, const char* keyword) {
    return std::strncmp(p, keyword, std::strlen(keyword)) == 0;
}

// The formula buffer holds at least 4096 bytes and is reused while it is large enough.
bool SizeFormulaBuffer(CVxIndex* index, size_t textLength) {
    // One byte is added for the terminating NUL.
    size_t need = textLength + 1;
    if (need < 4096) need = 4096;
    if (index->formula && GuardedSize(index->formula) >= need) return true;
    // The old block goes first, so its content is lost when the buffer grows, and a failed
    // allocation leaves formula null.
    GuardedFree(index->formula);
    index->formula = static_cast<char*>(GuardedAlloc(need));
    return index->formula != nullptr;
}

// Drops the results and error of an earlier compile. The formula buffer is left alone because
// CompileFormulaText may have been handed that very buffer as its input.
void ResetCompile(CVxIndex* index) {
    index->refLineCount = 0;
    delete index->variables;
    index->variables = nullptr;
    delete index->draws;
    index->draws = nullptr;
    index->currentVariable = nullptr;
    index->SetError("", 0, 0);
}

bool FailCompile(CVxIndex* index, const char* message) {
    index->SetError(message, 0, 0);
    index->Clear();
    return false;
}

// Upper-cases from the first significant byte and runs the statement loop over the buffer.
bool CompileBuffer(CVxIndex* index, bool noContractCheck) {
    char* buffer = index->formula;
    char* p = const_cast<char*>(SkipBlanksAndComments(buffer));
    if (!*p) return FailCompile(index, kMsgEmptyFormula);
    // Keywords and identifiers are recognised in upper case only, so this must run before the
    // first statement is parsed. It works in place without changing the length, so error positions
    // still fit the text as entered.
    for (char* q = p; *q; ++q)
        if (*q >= 'a' && *q <= 'z') *q = static_cast<char>(*q - 32);
    // ParseStatement is called only at a non-NUL byte. Even trailing blanks or a lone ';' then
    // give a positive count, so 0 can only mean failure.
    while (*p) {
        const int n = ParseStatement(index, p, noContractCheck);
        if (!n) {
            // In "A:1;REFLINE:1,X;" the X is at 0 for ParseRefLineValue. The list adds 2, the
            // statement adds 8 for "REFLINE:", and this line adds 4 for the first statement,
            // giving 14.
            index->errorPos += static_cast<int32_t>(p - buffer);
            index->Clear();
            return false;
        }
        p += n;
    }
    // One variable or drawing statement that needs whole-series recomputation is enough to mark
    // the whole indicator.
    bool whole = false;
    for (const CVxIndexVariable* v = index->variables; v && !whole; v = v->next)
        whole = (v->flags & kVariableWholeRecompute) != 0;
    for (const CVxIndexDraw* d = index->draws; d && !whole; d = d->next) whole = (d->flags & kIndexWholeRecompute) != 0;
    if (whole) index->flags |= kIndexWholeRecompute;
    return true;
}

struct LineKindKeyword {
    const char* word;
    uint8_t kind;
};

// Matched as prefixes in this order.
constexpr LineKindKeyword kLineKinds[] = {
    {"KSTICK", kLineKStick},
    {"BARSTICK", kLineBarStick},
    {"TOWERSTICK", kLineTowerStick},
    {"VOLSTICK", kLineVolStick},
    {"COLORSTICK", kLineColorStick},
    {"CIRCLEDOT", kLineCircleDot},
    {"CROSSDOT", kLineCrossDot},
    {"POINTDOT", kLinePointDot},
    {"STICK", kLineStick},
    {"POINTFIGURE", kLinePointFigure},
    {"SSL_VEXAINTERNAL", kLineSslInternal},
};

constexpr AttributeRange kPrecisRange{0, 6, kMsgSyntax, kMsgRange06, kMsgLong06};
constexpr AttributeRange kThickRange{0, 7, kMsgSyntaxRange07, kMsgRange07, kMsgLong07};

// The record of the line being compiled is the indicator's current variable until the statement ends.
struct CurrentVariable {
    CVxIndex* index;
    explicit CurrentVariable(CVxIndex* i, CVxIndexVariable* v) : index(i) { index->currentVariable = v; }
    // Runs on every return path of ParseStatement, so the indicator keeps no pointer to a record
    // on the stack.
    ~CurrentVariable() { index->currentVariable = nullptr; }
};

}  // namespace

bool CompileFormula(CVxIndex* index, HWND window, bool noContractCheck) {
    if (!index) return false;
    ResetCompile(index);
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return FailCompile(index, kMsgEmptyFormula);
    if (!SizeFormulaBuffer(index, static_cast<size_t>(length))) return FailCompile(index, kMsgNoMemory);
    // If the window text can't be read, the buffer holds an empty string rather than old content,
    // and CompileBuffer then reports an empty formula.
    index->formula[0] = 0;
    GetWindowTextA(window, index->formula, length + 1);
    index->formula[length] = 0;
    return CompileBuffer(index, noContractCheck);
}

CVxIndex* CopyAndCompile(CVxIndex* target, const CVxIndex* source) {
    // Copying an indicator onto itself is a no-op, and its formula is not recompiled.
    if (!target || !source || target == source) return target;
    CVxIndex::CopyDefinition(target, source);
    // The copied text is compiled from the target's own buffer. An empty formula is skipped, so
    // copying an indicator without one does not raise the empty-formula error.
    if (target->formula && target->formula[0]) CompileFormulaText(target, target->formula, true);
    return target;
}

bool CompileFormulaText(CVxIndex* index, const char* text, bool noContractCheck) {
    if (!index) return false;
    ResetCompile(index);
    if (!text || !*SkipBlanksAndComments(text)) return FailCompile(index, kMsgEmptyFormula);
    const size_t length = std::strlen(text);
    // The text may already be the buffer; a buffer large enough for it is kept, so it is never freed under it.
    if (!SizeFormulaBuffer(index, length)) return FailCompile(index, kMsgNoMemory);
    // memmove, because text may point into the buffer and overlap the destination. The extra byte
    // carries the NUL.
    if (index->formula != text) std::memmove(index->formula, text, length + 1);
    return CompileBuffer(index, noContractCheck);
}

// Parses one statement into a local record and copies it to the heap only after the expression and
// all attributes have been accepted, so a failed statement adds no variable. REFLINE lists and
// drawing statements branch off early and return their own lengths.
int ParseStatement(CVxIndex* index, const char* text, bool noContractCheck) {
    const char* p = SkipBlanksAndComments(text);
    if (!*p) return static_cast<int>(p - text);
    if (*p == ';') return static_cast<int>(p + 1 - text);
    if (*p == ',') return Fail(index, kMsgSyntax, text, p, 1);

    CVxIndexVariable local;
    // Declared after local, so it is destroyed first and currentVariable is reset before the
    // record it points to goes away.
    CurrentVariable current(index, &local);
    const char* expression = p;
    const unsigned char first = At(p);
    // ScanIdentifier also accepts digits at the start, so the first byte is checked here. A
    // statement such as "5+C" goes straight to the expression parser.
    if ((first >= 'A' && first <= 'Z') || first == '_' || IsLeadByte(first)) {
        const char* name = p;
        const int nameLength = ScanIdentifier(name);
        const char* after = SkipBlanksAndComments(name + nameLength);
        // Only a following ':' makes the word a name. In "MA(C,5)" the next byte is '(', so the
        // word belongs to an unnamed expression.
        if (nameLength > 0 && *after == ':') {
            // The limit is in bytes, so a name holds at most seven double-byte characters.
            if (nameLength > 15) return Fail(index, kMsgNameTooLong, text, name, nameLength);
            if (nameLength == 7 && std::memcmp(name, "REFLINE", 7) == 0) {
                if (index->refLineCount > 0) return Fail(index, kMsgRefLineTwice, text, name, 7);
                const char* list = after + 1;
                // With nothing after the colon, ParseRefLineList would return 0, which would be
                // taken for a failure.
                if (!*list) return static_cast<int>(list - text);
                const int n = ParseRefLineList(index, list);
                if (!n) {
                    index->errorPos += static_cast<int32_t>(list - text);
                    return 0;
                }
                return static_cast<int>(list - text) + n;
            }
            CVxIndexVariable::SetName(&local, name, nameLength);
            if (index->FindParam(name, nameLength) >= 0) return Fail(index, kMsgNameIsParam, text, name, nameLength);
            if (index->FindVariable(name, nameLength) >= 0)
                return Fail(index, kMsgNameIsVariable, text, name, nameLength);
            const char* body = after + 1;
            // ":=" only defines a variable, while a plain ":" also marks it as drawn.
            if (*body == '=')
                ++body;
            else
                local.flags |= kVariableDrawn;
            body = SkipBlanksAndComments(body);
            if (!*body || *body == ',' || *body == ';') return Fail(index, kMsgEmptyExpression, text, name, nameLength);
            expression = body;
        } else if (nameLength > 0 && IsDrawFunctionName(name, nameLength)) {
            // A drawing statement makes no variable, so the local record must not be seen as
            // current while it is parsed.
            index->currentVariable = nullptr;
            const int n = ParseDrawStatement(index, name, noContractCheck);
            if (!n) {
                index->errorPos += static_cast<int32_t>(name - text);
                return 0;
            }
            return static_cast<int>(name - text) + n;
        }
    }
    // A named statement has moved expression past its colon, so equality means there was no name.
    // Such a line is drawn.
    if (expression == p) local.flags |= kVariableDrawn;

    local.expression = new (std::nothrow) CVxIndexExpression;
    if (!local.expression) return Fail(index, kMsgNoMemory, text, expression, SpanAt(expression));
    bool whole = false;
    const int n = ParseExpression(index, expression, local.expression, noContractCheck, &whole);
    if (!n) {
        // An expression that stops at once (a statement opening with ')') has no message of its own.
        if (!index->errorText[0]) return Fail(index, kMsgSyntax, text, expression, SpanAt(expression));
        index->errorPos += static_cast<int32_t>(expression - text);
        return 0;
    }

    // The expression parser leaves its stopping byte unread. In "A:1)" that is a ')' with no
    // partner, which the loop below refuses at position 3.
    p = SkipBlanksAndComments(expression + n);
    while (*p && *p != ';') {
        if (*p != ',') return Fail(index, kMsgSyntax, text, p, 1);
        p = SkipBlanksAndComments(p + 1);
        bool matched = false;
        // Line kinds are tried before COLOR. Otherwise COLORSTICK would be read as COLOR followed
        // by the colour word "STICK".
        for (const LineKindKeyword& keyword : kLineKinds)
            if (StartsWith(p, keyword.word)) {
                local.lineKind = keyword.kind;
                p += std::strlen(keyword.word);
                // Nothing, not even a blank, may stand between a line kind and its separator.
                if (*p && *p != ',' && *p != ';') return Fail(index, kMsgSyntax, text, p, 1);
                matched = true;
                break;
            }
        if (matched) continue;
        if (StartsWith(p, "PRECIS")) {
            uint32_t value = 0;
            p = ParseAttributeNumber(index, text, p + 6, kPrecisRange, &value);
            if (!p) return 0;
            local.precision = value;
        } else if (StartsWith(p, "COLOR")) {
            uint32_t colour = 0;
            int scheme = -1;
            p = ParseColourWord(index, text, p + 5, &colour, &scheme);
            if (!p) return 0;
            local.colour = colour;
            // The scheme mark of an earlier COLOR is removed first, so with several COLOR
            // attributes the last one decides both the value and its kind.
            local.flags = (local.flags & ~uint32_t{kVariableSchemeColour}) | kVariableColourGiven;
            if (scheme >= 0) local.flags |= kVariableSchemeColour;
        } else if (StartsWith(p, "LINETHICK")) {
            uint32_t value = 0;
            p = ParseAttributeNumber(index, text, p + 9, kThickRange, &value);
            if (!p) return 0;
            local.thickness = value;
        } else {
            return FailUnknownAttribute(index, text, p);
        }
    }

    auto* variable = new (std::nothrow) CVxIndexVariable;
    if (!variable) return Fail(index, kMsgNoMemory, text, text, 0);
    std::memcpy(variable->name, local.name, sizeof variable->name);
    // The recompute flag is taken solely from what ParseExpression reported through whole,
    // whatever local.flags holds.
    variable->flags = local.flags & ~uint32_t{kVariableWholeRecompute};
    if (whole) variable->flags |= kVariableWholeRecompute;
    variable->precision = local.precision;
    variable->lineKind = local.lineKind;
    variable->colour = local.colour;
    variable->thickness = local.thickness;
    variable->expression = local.expression;
    // The expression now belongs to the heap record. Clearing the pointer keeps local from holding
    // it too when it is destroyed.
    local.expression = nullptr;
    index->AddVariable(variable);
    return static_cast<int>(p - text) + (*p == ';' ? 1 : 0);
}

// Each value consumes the comma after it, so "1,2;" is read as 2 bytes, then 1, and the closing
// ';' makes 4. A comma just before the ';' is accepted.
int ParseRefLineList(CVxIndex* index, const char* text) {
    const char* p = text;
    while (*p && *p != ';') {
        const int n = ParseRefLineValue(index, p);
        if (!n) {
            index->errorPos += static_cast<int32_t>(p - text);
            return 0;
        }
        p += n;
    }
    return static_cast<int>(p - text) + (*p == ';' ? 1 : 0);
}

int ParseRefLineValue(CVxIndex* index, const char* text) {
    const char* p = SkipBlanksAndComments(text);
    // Blanks before the ';' or the end count as consumed without adding a value, so the list loop
    // still moves forward.
    if (!*p || *p == ';') return static_cast<int>(p - text);
    const unsigned char first = At(p);
    if (first != '+' && first != '-' && first != '.' && !IsDigit(first))
        return Fail(index, kMsgRefLineNumber, text, p, 1);
    bool negative = false;
    if (first == '+' || first == '-') {
        negative = first == '-';
        p = SkipBlanksAndComments(p + 1);
    }
    // The run takes digits and points without judging them, so "1.2.3" is collected whole and then
    // refused with all five bytes marked.
    const char* number = p;
    while (IsDigit(At(p)) || *p == '.') ++p;
    const char* numberEnd = p;
    if (IsFormulaBlank(At(p))) {
        // A blank ends the number only when nothing but blanks and comments stands before the separator.
        const char* next = SkipBlanksAndComments(p);
        if (*next && *next != ';' && *next != ',') return Fail(index, kMsgBadNumber, text, p, 1);
        p = next;
    }
    // A comment may follow the number only after a blank: "1 {x}," passes, while "1{x}," stops
    // here at the brace.
    if (*p && *p != ';' && *p != ',') return Fail(index, kMsgBadNumber, text, p, 1);
    const int length = static_cast<int>(numberEnd - number);
    // The zero length needs its own test because IsNumberText accepts empty text. It occurs when a
    // sign has no number after it, as in "-;".
    if (length == 0 || !IsNumberText(number, length))
        return Fail(index, kMsgBadNumber, text, number, length ? length : SpanAt(number));
    const char* point = static_cast<const char*>(std::memchr(number, '.', static_cast<size_t>(length)));
    // The digits written after the point are counted, trailing zeros included: "2.50" gives 4 - 1
    // - 1 = 2, while "5." and "5" give 0.
    const uint32_t decimals = point ? static_cast<uint32_t>(numberEnd - point - 1) : 0;
    const double value = NumberTextToDouble(number, length);
    // A repeated value and values beyond the sixteenth are dropped without a message.
    index->AddRefLine(negative ? -value : value, decimals);
    if (*p == ',') ++p;
    return static_cast<int>(p - text);
}
