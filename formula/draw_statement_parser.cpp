// The drawing statement parser: the statement's arguments by kind, its text or picture, and its attributes.
#include "formula/draw_statement_parser.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/color_scheme.h"
#include "formula/compiler_messages.h"
#include "formula/expression_parser.h"
#include "formula/attribute_words.h"
#include "formula/formula_text.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"
#include "formula/parse_support.h"

namespace {

using parse::At;
using parse::Fail;
using parse::IsDigit;
using parse::SpanAt;

// Argument slots: 0 the condition, 1 to 4 the expressions after it; a text or picture; an icon number.
enum Slot : int8_t { kNone = -1, kA0 = 0, kA1, kA2, kA3, kA4, kText, kIcon };

// Bits for the attributes that just some statements take. ALIGN, VALIGN and COLOR need no bit and
// are accepted after any statement; a word whose bit is missing ends up as an unknown attribute.
enum : uint8_t {
    kAllowLineThick = 1,
    kAllowFontSize = 2,
    kAllowDots = 4,
};

struct DrawStatement {
    const char* name;
    DrawKind kind;
    // The arguments in the order they are written, ended by kNone unless all five are used. A
    // statement without kA0, such as DRAWKLINE, gets no condition expression.
    Slot slots[5];
    uint8_t allowed;
};

// Compared in this order.
constexpr DrawStatement kStatements[] = {
    {"DRAWTEXT", kDrawText, {kA0, kA1, kText, kNone, kNone}, kAllowFontSize},
    {"DRAWICON", kDrawIcon, {kA0, kA1, kIcon, kNone, kNone}, 0},
    {"DRAWBMP", kDrawBmp, {kA0, kA1, kText, kNone, kNone}, 0},
    {"DRAWBKBMP", kDrawBkBmp, {kA0, kText, kNone, kNone, kNone}, 0},
    {"DRAWGBK", kDrawGbk, {kA0, kA1, kA2, kA3, kNone}, 0},
    {"DRAWNUMBER", kDrawNumber, {kA0, kA1, kA2, kA3, kNone}, kAllowFontSize},
    {"FILLRGN", kDrawFillRgn, {kA0, kA1, kA2, kNone, kNone}, 0},
    {"STICKLINE", kDrawStickLine, {kA0, kA1, kA2, kA3, kA4}, 0},
    {"DRAWKLINE", kDrawKLine, {kA1, kA2, kA3, kA4, kNone}, 0},
    {"PARTLINE", kDrawPartLine, {kA0, kA1, kNone, kNone, kNone}, kAllowLineThick | kAllowDots},
    {"POLYLINE", kDrawPolyLine, {kA0, kA1, kNone, kNone, kNone}, kAllowLineThick},
    {"DRAWBARLINE", kDrawBarLine, {kA1, kA2, kA3, kA4, kNone}, 0},
    {"DRAWLINE", kDrawLine, {kA0, kA1, kA2, kA3, kA4}, kAllowLineThick},
    {"DRAWSL", kDrawSl, {kA0, kA1, kA2, kA3, kA4}, kAllowLineThick},
    {"VERTLINE", kDrawVertLine, {kA0, kNone, kNone, kNone, kNone}, kAllowLineThick},
};

constexpr AttributeRange kAlignRange{0, 2, kMsgSyntax, kMsgRange02, kMsgLong02};
constexpr AttributeRange kVAlignRange{0, 3, kMsgSyntax, kMsgRange03, kMsgLong03};
constexpr AttributeRange kThickRange{0, 7, kMsgSyntaxRange07, kMsgRange07, kMsgLong07};
constexpr AttributeRange kFontRange{8, 72, kMsgSyntaxRange872, kMsgRange872, kMsgLong872};

bool StartsWith(const char* p, const char* keyword) {
    // Only a prefix test: what follows the keyword is the caller's to check. strncmp stops at the
    // end of the text, so a text shorter than the keyword simply does not match.
    return std::strncmp(p, keyword, std::strlen(keyword)) == 0;
}

bool IsIdentifierByte(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || IsDigit(b) || b == '_' || IsLeadByte(b);
}

// The statement's text or picture file name: quoted, not empty, at most 259 bytes.
const char* ParseTextArgument(CVxIndex* index, const char* base, const char* p, CVxIndexDraw* draw) {
    if (*p != '\'') {
        Fail(index, kMsgStringExpected, base, p, SpanAt(p));
        return nullptr;
    }
    // The next quote closes the text whatever precedes it, so a text cannot contain one.
    const char* close = std::strchr(p + 1, '\'');
    if (!close) {
        Fail(index, kMsgUnexpectedEnd, base, p, static_cast<int32_t>(std::strlen(p)));
        return nullptr;
    }
    const bool isText = draw->kind == kDrawText;
    const size_t length = static_cast<size_t>(close - p - 1);
    if (length == 0) {
        // The two bytes marked are the pair of quotes.
        Fail(index, isText ? kMsgEmptyText : kMsgEmptyPicture, base, p, 2);
        return nullptr;
    }
    // One byte of the field is kept for the terminating zero, which the memset below provides.
    if (length > sizeof draw->text - 1) {
        Fail(index, isText ? kMsgTextTooLong : kMsgPictureTooLong, base, p + 1, static_cast<int32_t>(length));
        return nullptr;
    }
    std::memset(draw->text, 0, sizeof draw->text);
    std::memcpy(draw->text, p + 1, length);
    return close + 1;
}

// The icon number, kept as read in the text field; drawing keeps it within the icons there are.
const char* ParseIconArgument(CVxIndex* index, const char* base, const char* p, CVxIndexDraw* draw) {
    const char* q = p;
    // Anything but a digit before one of these ends is refused, so a sign or a decimal point fails
    // at its own position. The caller has already ruled out an empty argument, so at least one
    // digit is read.
    while (*q && *q != ',' && *q != ';' && *q != ')' && !IsFormulaBlank(At(q))) {
        if (!IsDigit(At(q))) {
            Fail(index, kMsgRange114, base, q, 1);
            return nullptr;
        }
        ++q;
    }
    const int32_t length = static_cast<int32_t>(q - p);
    if (length > 10) {
        Fail(index, kMsgLong114, base, p, length);
        return nullptr;
    }
    // With ten digits at most, the value stays far inside 64 bits and can be clamped afterwards:
    // 3000000000 becomes 2147483647.
    uint64_t value = 0;
    for (const char* d = p; d < q; ++d) value = value * 10 + static_cast<uint64_t>(*d - '0');
    const int32_t number = value > 2147483647u ? 2147483647 : static_cast<int32_t>(value);
    std::memset(draw->text, 0, sizeof draw->text);
    // The number goes in as the four raw bytes of an int32_t, not as digits, so the field must be
    // read back the same way for an icon and never as a string.
    std::memcpy(draw->text, &number, sizeof number);
    return q;
}

}  // namespace

int ParseDrawStatement(CVxIndex* index, const char* text, bool noContractCheck) {
    // Owned here until the very end, so each early return frees the record and what is attached to
    // it. On success the function returns the number of bytes consumed.
    std::unique_ptr<CVxIndexDraw> draw(new (std::nothrow) CVxIndexDraw);
    if (!draw) return Fail(index, kMsgNoMemory, text, text, SpanAt(text));

    const DrawStatement* statement = nullptr;
    // The byte after the name must not continue an identifier, or DRAWLINE would also match the
    // start of a longer name such as DRAWLINE2.
    for (const DrawStatement& candidate : kStatements)
        if (StartsWith(text, candidate.name) && !IsIdentifierByte(At(text + std::strlen(candidate.name)))) {
            statement = &candidate;
            break;
        }
    if (!statement) return Fail(index, kMsgInternal, text, text, SpanAt(text));
    draw->kind = statement->kind;
    // These two ask for the whole recompute whatever their arguments are; for the others it
    // depends on the expressions, through whole.
    if (statement->kind == kDrawPolyLine || statement->kind == kDrawLine) draw->flags |= kIndexWholeRecompute;

    const char* p = SkipBlanksAndComments(text + std::strlen(statement->name));
    if (*p != '(') return Fail(index, kMsgSyntax, text, p, SpanAt(p));
    p = SkipBlanksAndComments(p + 1);
    if (!*p || *p == ',' || *p == ';' || *p == ')') return Fail(index, kMsgSyntax, text, p, SpanAt(p));

    bool whole = false;
    int slotCount = 0;
    while (slotCount < 5 && statement->slots[slotCount] != kNone) ++slotCount;
    for (int i = 0; i < slotCount; ++i) {
        const Slot slot = statement->slots[i];
        if (slot == kText) {
            p = ParseTextArgument(index, text, p, draw.get());
        } else if (slot == kIcon) {
            p = ParseIconArgument(index, text, p, draw.get());
        } else {
            // kA0 becomes the condition and kA1 to kA4 become args[0] to args[3], so STICKLINE
            // fills all five and PARTLINE the condition and args[0].
            auto* expression = new (std::nothrow) CVxIndexExpression;
            if (!expression) return Fail(index, kMsgNoMemory, text, p, SpanAt(p));
            // Attached at once, so a failure below frees it with the record.
            (slot == kA0 ? draw->condition : draw->args[slot - kA1]) = expression;
            const int n = ParseExpression(index, p, expression, noContractCheck, &whole);
            if (!n) {
                // An expression that failed without leaving a message is reported here as a syntax
                // error, so a failure always has a text.
                if (!index->errorText[0]) return Fail(index, kMsgSyntax, text, p, SpanAt(p));
                // The expression parser was given p as its start, so its error position is moved
                // to count from the statement: an error at 3 in the first argument of DRAWTEXT(,
                // which starts at offset 9, becomes 12.
                index->errorPos += static_cast<int32_t>(p - text);
                return 0;
            }
            p += n;
        }
        if (!p) return 0;
        // The last argument is followed by the closing bracket, checked after the loop. One
        // argument too many therefore meets that check with a comma and is a syntax error, while
        // one too few is caught just below.
        if (i + 1 == slotCount) break;
        p = SkipBlanksAndComments(p);
        if (*p == ')') return Fail(index, kMsgTooFewArgs, text, p, 1);
        if (*p != ',') return Fail(index, kMsgSyntax, text, p, SpanAt(p));
        p = SkipBlanksAndComments(p + 1);
        if (!*p || *p == ',' || *p == ';' || *p == ')') return Fail(index, kMsgSyntax, text, p, SpanAt(p));
    }
    p = SkipBlanksAndComments(p);
    if (*p != ')') return Fail(index, kMsgSyntax, text, p, SpanAt(p));
    p = SkipBlanksAndComments(p + 1);

    // Horizontal alignment sits in the low 16 bits and vertical in the high 16. Starting from the
    // record's own values keeps the default for a word that is not given.
    uint32_t horizontal = draw->align & 0xFFFF, vertical = draw->align >> 16;
    // Attributes may come in any order, each after a comma, until a semicolon or the end of the
    // text. One given twice keeps its last value.
    while (*p && *p != ';') {
        if (*p != ',') return Fail(index, kMsgSyntax, text, p, 1);
        p = SkipBlanksAndComments(p + 1);
        uint32_t value = 0;
        if (StartsWith(p, "ALIGN")) {
            p = ParseAttributeNumber(index, text, p + 5, kAlignRange, &horizontal);
        } else if (StartsWith(p, "VALIGN")) {
            p = ParseAttributeNumber(index, text, p + 6, kVAlignRange, &vertical);
        } else if (StartsWith(p, "COLOR")) {
            uint32_t colour = 0;
            int scheme = -1;
            p = ParseColourWord(index, text, p + 5, &colour, &scheme);
            // A drawing statement takes the scheme colour's value now; it does not follow later scheme changes.
            if (p) draw->colour = scheme >= 0 ? static_cast<uint32_t>(ColorScheme.colors[scheme]) : colour;
        } else if ((statement->allowed & kAllowLineThick) && StartsWith(p, "LINETHICK")) {
            p = ParseAttributeNumber(index, text, p + 9, kThickRange, &value);
            if (p) draw->thickness = static_cast<uint8_t>(value);
        } else if ((statement->allowed & kAllowFontSize) && StartsWith(p, "FONTSIZE")) {
            p = ParseAttributeNumber(index, text, p + 8, kFontRange, &value);
            if (p) draw->fontSize = static_cast<uint8_t>(value);
        } else if ((statement->allowed & kAllowDots) &&
                   (StartsWith(p, "CIRCLEDOT") || StartsWith(p, "CROSSDOT") || StartsWith(p, "POINTDOT"))) {
            // The second letter is enough to tell the three words apart: I, R or O.
            const bool circle = p[1] == 'I';
            const bool cross = p[1] == 'R';
            draw->dotStyle = circle ? 3 : cross ? 10 : 9;
            // CIRCLEDOT has nine letters, the other two eight. These words take no number, so a
            // comma, a semicolon or the end must follow at once.
            p += circle ? 9 : 8;
            if (*p && *p != ',' && *p != ';') return Fail(index, kMsgSyntax, text, p, 1);
        } else {
            return FailUnknownAttribute(index, text, p);
        }
        if (!p) return 0;
    }
    // Horizontal 1 and vertical 3 pack to 0x00030001.
    draw->align = (horizontal & 0xFFFF) | (vertical << 16);
    if (whole) draw->flags |= kIndexWholeRecompute;
    // A closing semicolon counts as consumed, so the caller can go on right behind it.
    const int consumed = static_cast<int>(p - text) + (*p == ';' ? 1 : 0);
    // Ownership passes to the index here, after the last step that can fail, so it is not given a
    // half-parsed statement.
    index->AddDraw(draw.release());
    return consumed;
}
