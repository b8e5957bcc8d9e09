// Evaluation of drawing statements: the condition bit and the argument values of every bar of a range.
#include "formula/index_draw_eval.h"

#include <cstring>

#include "formula/eval_context.h"
#include "formula/index_expression.h"
#include "formula/index_record.h"

// Fills the per-bar buffers a drawing statement is painted from: a condition bit and up to four
// value series, indexed by the bar's number in the data. The two kind functions say which buffers
// a kind needs. Evaluate goes by them except for DRAWLINE, which it handles apart, and Paint draws
// nothing when a needed buffer is missing. A Pass runs one expression over the range, and the
// condition pass comes first because the value passes read its bits.
bool DrawKindHasMask(int32_t kind) {
    switch (kind) {
        case kDrawText:
        case kDrawIcon:
        case kDrawBmp:
        case kDrawNumber:
        case kDrawFillRgn:
        case kDrawStickLine:
        case kDrawPartLine:
        case kDrawPolyLine:
        case kDrawLine:
        case kDrawSl:
        case kDrawVertLine:
            return true;
        default:
            return false;
    }
}

// Bit 0 stands for series[0], so 0x7 asks for series[0] to series[2]. Kinds left to the default,
// such as kDrawVertLine, keep no values per bar.
uint32_t DrawKindSeries(int32_t kind) {
    switch (kind) {
        case kDrawText:
        case kDrawIcon:
        case kDrawBmp:
        case kDrawPartLine:
        case kDrawPolyLine:
            return 0x1;
        case kDrawNumber:
            return 0x7;
        case kDrawFillRgn:
            return 0x3;
        case kDrawStickLine:
        case kDrawKLine:
        case kDrawBarLine:
        case kDrawLine:
        case kDrawSl:
            return 0xF;
        default:
            return 0;
    }
}

namespace {

// One pass over a range: its own serial, its current bar moved to wherever the value is needed.
class Pass {
  public:
    Pass(CVxIndexExpression* expression, const IndexEvalContext& base) : expression_(expression), context_(base) {
        context_.serial = NextEvalSerial();
    }
    double At(uint32_t bar) {
        context_.current = bar;
        // A missing expression counts as 0: an absent condition clears the bits and an absent
        // argument gives zeros.
        return expression_ ? expression_->Evaluate(&context_) : 0;
    }

  private:
    CVxIndexExpression* expression_;
    IndexEvalContext context_;
};

void SetBit(uint8_t* mask, uint32_t bar, bool on) {
    // Bar 10 is bit 2 of byte 1, the layout DrawMaskBit reads.
    const uint8_t bit = static_cast<uint8_t>(1u << (bar % 8));
    if (on)
        mask[bar / 8] |= bit;
    else
        mask[bar / 8] &= static_cast<uint8_t>(~bit);
}

}  // namespace

void CVxIndexDraw::Evaluate(CVxIndex* index, const char* code, uint8_t periodKind, int32_t periodParam,
                            NAMEITEM* contract, BarRecord* bars, uint32_t first, uint32_t count, uint32_t priceScale) {
    if (count == 0 || kind == kDrawBkBmp || kind == kDrawGbk) return;
    IndexEvalContext base =
        MakeEvalContext(index, code, periodKind, periodParam, contract, bars, first, count, priceScale);
    const uint32_t end = first + count;

    if (kind == kDrawLine) {
        // series[1] is not needed here: args[1] is the end condition, and its result goes into the
        // mask.
        if (!mask || !series[0] || !series[2] || !series[3]) return;
        // The marked bars alternate between starts and ends; each argument is evaluated only where it is needed.
        Pass startWhen(condition, base), startAt(args[0], base), endWhen(args[1], base), endAt(args[2], base),
            extend(args[3], base);
        // With starts true at bars 3 and 4 and ends true at 3 and 6, bars 3 and 6 are marked: a
        // bar takes one branch, so an end cannot fall on its own start.
        bool waitingForEnd = false;
        for (uint32_t j = first; j < end; ++j) {
            if (!waitingForEnd) {
                if (startWhen.At(j) != 0) {
                    SetBit(mask, j, true);
                    series[0][j] = startAt.At(j);
                    waitingForEnd = true;
                }
            } else if (endWhen.At(j) != 0) {
                SetBit(mask, j, true);
                series[2][j] = endAt.At(j);
                series[3][j] = extend.At(j);
                waitingForEnd = false;
            }
        }
        return;
    }

    const bool hasMask = DrawKindHasMask(kind);
    if (hasMask) {
        if (!mask) return;
        Pass when(condition, base);
        for (uint32_t j = first; j < end; ++j) SetBit(mask, j, when.At(j) != 0);
    }
    // FILLRGN, PARTLINE, DRAWKLINE and DRAWBARLINE need their values at every bar; the rest only where they apply.
    const bool everyBar = kind == kDrawFillRgn || kind == kDrawPartLine || kind == kDrawKLine || kind == kDrawBarLine;
    const uint32_t wanted = DrawKindSeries(kind);
    for (int k = 0; k < 4; ++k) {
        // Without everyBar, bars whose bit is clear keep what the buffer held before, so their
        // values mean nothing.
        if (!(wanted & (1u << k)) || !series[k]) continue;
        Pass values(args[k], base);
        for (uint32_t j = first; j < end; ++j)
            if (everyBar || !hasMask || DrawMaskBit(mask, j)) series[k][j] = values.At(j);
    }
}
