// Stateless built-in functions: the prices of the current bar, its position, date and time, the local clock,
// arithmetic, mathematics, logic and colour.
#include <cmath>

#include "core/packed_date_time.h"
#include "formula/builtin_args.h"
#include "formula/builtin_procs.h"
#include "marketdata/market_data.h"
#include "win32/systime.h"

namespace {

using BarField = int32_t BarRecord::*;

// The field to read arrives as a pointer to member, so the four price functions and the settlement
// share one null check and one scaling step. Prices are stored as 32-bit integers and become
// formula values only through ScaledPrice; with no current bar the result is 0.
double BarPrice(IndexEvalContext* context, BarField field) {
    const BarRecord* bar = CurrentBar(context);
    return bar ? ScaledPrice(context, bar->*field) : 0;
}

// A missing bar yields the packed value 0, which ProcDATE and ProcWEEKDAY test for before they use
// the parts.
PackedDateTime BarTime(IndexEvalContext* context) {
    const BarRecord* bar = CurrentBar(context);
    return PackedDateTime::FromValue(bar ? bar->time : 0);
}

// Counts and time values are formed from X truncated and taken as unsigned, through the one saturating conversion.
uint32_t ArgUnsigned(IndexEvalContext* context, CVxIndexFunctionParam* arg) {
    // A negative argument wraps in the cast: -1 becomes 4294967295.
    return static_cast<uint32_t>(FormulaToInt(ArgValue(context, arg)));
}

// Rounds towards zero, so -2.7 gives -2 where floor would give -3. Staying in double keeps values
// beyond the 32-bit integer range intact.
double Truncated(double x) {
    return x < 0 ? std::ceil(x) : std::floor(x);
}

// Returns 1, -1 or 0 for a close above, below or equal to the open. The separate 2 for a missing
// bar matters: a 0 there would make ProcISEQUAL true with no bar, whereas 2 makes all three tests
// false.
int ComparePrices(IndexEvalContext* context) {
    const BarRecord* bar = CurrentBar(context);
    if (!bar) return 2;
    return bar->close > bar->open ? 1 : bar->close < bar->open ? -1 : 0;
}

}  // namespace

// ---- Prices of the current bar

double ProcC(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarPrice(context, &BarRecord::close);
}
double ProcO(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarPrice(context, &BarRecord::open);
}
double ProcH(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarPrice(context, &BarRecord::high);
}
double ProcL(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarPrice(context, &BarRecord::low);
}

double ProcSETTLE(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarPrice(context, &BarRecord::settlement);
}

double ProcV(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const BarRecord* bar = CurrentBar(context);
    return bar ? bar->volume : 0;
}

double ProcAMOUNT(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const BarRecord* bar = CurrentBar(context);
    if (!bar) return 0;
    // Futures-like markets keep the open interest where stock markets keep the turnover.
    const TMarketData* market = ContractMarket(context->contract);
    // A contract without a market takes kind 0 here, so the pointer is not followed when null.
    const uint8_t kind = market ? market->info.kind : 0;
    if (kind == kMarketFutures || kind == kMarketForeignFutures || kind == kMarketSpot) return bar->openInterest;
    return bar->amount;
}

// ---- Position of the current bar

double ProcBARPOS(IndexEvalContext* context, CVxIndexFunctionParam*) {
    // Positions count from 1 for formulas though current counts from 0: the first bar gives 1.
    return context->current + 1.0;
}

// Gives 1 at the first bar, 2 at the last and 0 between. The first bar is tested first, so a
// series of a single bar reports 1, not 2.
double ProcBARSTATUS(IndexEvalContext* context, CVxIndexFunctionParam*) {
    if (context->current == 0) return 1;
    return context->current == context->barCount - 1 ? 2 : 0;
}

double ProcISLASTBAR(IndexEvalContext* context, CVxIndexFunctionParam*) {
    // The count is checked first because barCount - 1 names no bar in an empty series.
    return context->barCount > 0 && context->current == context->barCount - 1;
}

double ProcBARSCOUNT(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return context->barCount;
}
double ProcDATACOUNT(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return context->barCount;
}

// ---- Date and time of the current bar; bar times carry no seconds

double ProcDATE(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const PackedDateTime t = BarTime(context);
    // Without this test a zero time would reach the unsigned subtraction below, where a year under
    // 1900 wraps to a huge number.
    if (t.Value() == 0) return 0;
    // The year counts from 1900, so 15 March 2024 gives 124 * 10000 + 3 * 100 + 15 = 1240315.
    return (t.year - 1900u) * 10000u + t.month * 100u + t.day;
}

double ProcTIME(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const PackedDateTime t = BarTime(context);
    // Digits read as HHMMSS with the seconds left at 00: 14:35 gives 143500.
    return t.hour * 10000u + t.minute * 100u;
}

double ProcTIME0(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const PackedDateTime t = BarTime(context);
    // Seconds since midnight: 14:35 gives 50400 + 2100 = 52500.
    return t.hour * 3600u + t.minute * 60u;
}

double ProcYEAR(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarTime(context).year;
}
double ProcMONTH(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarTime(context).month;
}
double ProcDAY(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarTime(context).day;
}
double ProcHOUR(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarTime(context).hour;
}
double ProcMINUTE(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return BarTime(context).minute;
}

double ProcWEEKDAY(IndexEvalContext* context, CVxIndexFunctionParam*) {
    const PackedDateTime t = BarTime(context);
    return t.Value() ? PackedDateTime::DayOfWeek(t) : 0;
}

// ---- Local clock

double ProcCURRENTDATE(IndexEvalContext*, CVxIndexFunctionParam*) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Same form as ProcDATE, so a formula can compare the two directly.
    return (now.wYear - 1900u) * 10000u + now.wMonth * 100u + now.wDay;
}

// Reads the clock at the moment of the call, whatever the current bar, so two bars of one pass can
// get different values. Unlike ProcTIME it includes seconds.
double ProcCURRENTTIME(IndexEvalContext*, CVxIndexFunctionParam*) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wHour * 10000u + now.wMinute * 100u + now.wSecond;
}

// ---- Time conversions

double ProcT0TOTIME(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const uint32_t x = ArgUnsigned(context, args);
    // Turns seconds into HHMMSS: 52530 splits into 14 hours, 35 minutes and 30 seconds, giving
    // 143530. Hours are not reduced to a day, so 90000 gives 250000.
    return (x / 3600) * 10000.0 + ((x % 3600) / 60) * 100.0 + x % 60;
}

double ProcTIMETOT0(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const uint32_t x = ArgUnsigned(context, args);
    // The inverse of ProcT0TOTIME: 143530 gives 50400 + 2100 + 30 = 52530. Digit pairs above 59
    // are not rejected but simply counted, so 175 is one minute and 75 seconds, 135.
    return (x / 10000) * 3600.0 + ((x % 10000) / 100) * 60.0 + x % 100;
}

// ---- Arithmetic

double ProcABS(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::fabs(ArgValue(context, args));
}
double ProcCEILING(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::ceil(ArgValue(context, args));
}
double ProcFLOOR(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::floor(ArgValue(context, args));
}
double ProcINTPART(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return Truncated(ArgValue(context, args));
}

double ProcFRACPART(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double x = ArgValue(context, args);
    // The fraction keeps the sign of x: -2.75 gives -0.75.
    return x - Truncated(x);
}

double ProcMAX(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    double best = ArgValue(context, args);
    // Takes any number of arguments by walking the list from the second on. A NaN there fails the
    // comparison and is passed over, but a NaN in first place stays as the result.
    for (CVxIndexFunctionParam* arg = args ? args->next : nullptr; arg; arg = arg->next) {
        const double x = ArgValue(context, arg);
        if (x > best) best = x;
    }
    return best;
}

double ProcMIN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    double best = ArgValue(context, args);
    for (CVxIndexFunctionParam* arg = args ? args->next : nullptr; arg; arg = arg->next) {
        const double x = ArgValue(context, arg);
        if (x < best) best = x;
    }
    return best;
}

double ProcMOD(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double b = ArgValue(context, NthArg(args, 1));
    // A zero divisor would make fmod return NaN; the result is 0 instead, and the first argument
    // is then not evaluated.
    if (b == 0) return 0;
    // The result takes the sign of the dividend: -7 and 3 give -1.
    return std::fmod(ArgValue(context, args), b);
}

double ProcREVERSE(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    // Subtracting from 0 turns 0 into plain 0, where a unary minus would produce negative zero.
    return 0 - ArgValue(context, args);
}

double ProcSGN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double x = ArgValue(context, args);
    return x == 0 ? 0 : x > 0 ? 1 : -1;
}

// ---- Mathematics

double ProcSQRT(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double x = ArgValue(context, args);
    // A negative x gives 0 instead of the NaN that sqrt would return.
    return x <= 0 ? 0 : std::sqrt(x);
}

double ProcSIN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::sin(ArgValue(context, args));
}
double ProcCOS(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::cos(ArgValue(context, args));
}
double ProcTAN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::tan(ArgValue(context, args));
}
// Arguments outside -1 to 1 are not caught here, unlike those of ProcSQRT and ProcLN: the
// library's NaN goes on to the formula. ProcACOS does the same.
double ProcASIN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::asin(ArgValue(context, args));
}
double ProcACOS(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::acos(ArgValue(context, args));
}
double ProcATAN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::atan(ArgValue(context, args));
}
double ProcEXP(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return std::exp(ArgValue(context, args));
}

double ProcLN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double x = ArgValue(context, args);
    // Zero and negative values give 0 rather than minus infinity or NaN, so a result of 0 can mean
    // either x = 1 or an x outside the domain. ProcLOG follows the same rule.
    return x <= 0 ? 0 : std::log(x);
}

double ProcLOG(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double x = ArgValue(context, args);
    return x <= 0 ? 0 : std::log10(x);
}

double ProcPOW(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double a = ArgValue(context, args);
    const double b = ArgValue(context, NthArg(args, 1));
    // Zero to a negative power would be infinite and gives 0. Other cases go to pow: 0 to the
    // power 0 is 1, and a negative base with a fractional exponent is NaN.
    return a == 0 && b < 0 ? 0 : std::pow(a, b);
}

// ---- Logic; the bar's prices compare as stored integers

double ProcISUP(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return ComparePrices(context) == 1;
}
double ProcISDOWN(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return ComparePrices(context) == -1;
}
double ProcISEQUAL(IndexEvalContext* context, CVxIndexFunctionParam*) {
    return ComparePrices(context) == 0;
}
double ProcNOT(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    return ArgValue(context, args) == 0;
}

// True when b <= a <= c, both ends included. The bounds must come in ascending order: 5 with
// bounds 9 and 1 gives 0, while ProcBETWEEN gives 1. When b already exceeds a, the third argument
// is not evaluated.
double ProcRANGE(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double a = ArgValue(context, args);
    const double b = ArgValue(context, NthArg(args, 1));
    if (b > a) return 0;
    return ArgValue(context, NthArg(args, 2)) >= a;
}

// Accepts the bounds in either order, ends included, and evaluates all three arguments at every
// call.
double ProcBETWEEN(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const double a = ArgValue(context, args);
    const double b = ArgValue(context, NthArg(args, 1));
    const double c = ArgValue(context, NthArg(args, 2));
    return (b <= a && a <= c) || (c <= a && a <= b);
}

double ProcIF(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    const bool condition = ArgValue(context, args) != 0;
    // Only the chosen branch is evaluated. A stateful call inside the other branch can therefore
    // miss a bar; ContinueState then finds that its block does not end at the bar before and
    // releases it.
    return ArgValue(context, NthArg(args, condition ? 1 : 2));
}

// ---- Colour

double ProcCOLORRGB(IndexEvalContext* context, CVxIndexFunctionParam* args) {
    // Each part keeps its low eight bits, so values outside 0 to 255 wrap.
    const uint32_t r = static_cast<uint32_t>(FormulaToInt(ArgValue(context, args) + 0.5)) & 0xFF;
    // Adding 0.5 before the conversion rounds a non-negative part to the nearest integer: 127.6
    // becomes 128.
    const uint32_t g = static_cast<uint32_t>(FormulaToInt(ArgValue(context, NthArg(args, 1)) + 0.5)) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(FormulaToInt(ArgValue(context, NthArg(args, 2)) + 0.5)) & 0xFF;
    // Red sits in the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 32768 = 33023.
    return r + 256.0 * g + 65536.0 * b;
}
