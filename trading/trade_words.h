// The trading vocabulary: the one place that turns the character codes of directions, offsets, hedge flags and
// order states into the words of the bound trading system, and offset words back into codes.
#pragma once

#include <cstddef>

struct CVexaOrderField;
class TStrings;

// Set by the trading area's initialisation from the bound library and the seat's offset words, never cleared.
extern int IsForlinkSystem;
extern int IsWxbxgSystem;
extern int CloseIsYesterday;

// "套利", "保值", "投机".
const char* HedgeFlagName(char hedgeFlag);
// The list column's form: "  套", "  保" (two blanks first), "投".
const char* HedgeFlagShortName(char hedgeFlag);
// The offset word of the flag in the current system's vocabulary.
const char* OffsetFlagName(char offsetFlag);
// An offset word in the current system's vocabulary; the argument itself when no rule applies.
const char* TradeSystemTerm(const char* word);
// 0 open, 1 close today, 2 close, 3 close today first, 4 close yesterday, -1 none; null reads as an empty text.
int OffsetWordIndex(const char* word);
// The first item of the offset box whose text is the text, compared whole and case-sensitively; -1 when none.
int FindOffsetItem(const TStrings* items, const char* text);
// The offset flag the order panel sends for an index of OffsetWordIndex; 0 for -1.
char OffsetFlagOfWordIndex(int index);

// The words of list rows: the offset column ("强转", "指定转让" …, empty for an unknown flag), the direction column
// ("买　" and "　卖" with an ideographic blank, else empty) and an order's price ("市价", "最优价" or the price).
const char* OffsetColumnText(char offsetFlag);
const char* DirectionColumnText(char direction);
void OrderPriceText(const CVexaOrderField& order, char* text, size_t size);

// The order's state in words, cut to the buffer.
void OrderStatusText(const CVexaOrderField& order, char* text, size_t size);
bool IsOrderCancellable(const CVexaOrderField& order);

// Whether the bound library keeps today's positions of the exchange (an 8-byte field, terminated or not) apart.
bool IsCloseTodayContract(const char* exchangeId8);

// Cuts the zeros a "%.3f" price text does not need: 12.000 → 12, 12.500 → 12.5, -0.000 → 0.
void TrimPriceZeros(char* text);

// The short name of the bound trading system ("GNNT", "FORLINK" …), empty when the library gives none.
void TradeSystemShortName(char name[8]);
// Words that depend on the bound system, asked afresh at each call; buffers of 16 bytes.
void PositionWord(char text[16]);
void AvailableColumnTitle(char text[16]);
void AvgOpenPriceColumnTitle(char text[16]);

// The text without its ASCII blanks, in one static buffer of 32 bytes the next call overwrites; main thread only.
const char* RemoveBlanks(const char* text);
