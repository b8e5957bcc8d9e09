// The view classes by kind: the folders above the views register a constructor for each kind they build (the quote
// board for 0x2001, which is also the default board), and the page's factory and reader make views through them.
#pragma once

#include <cstdint>

#include "core/earray.h"
#include "views/view_attr.h"

class TMultiViewMain;
class TMultiViewChild;
struct PageNode;

// (owner page, news-list flag, attributes or null, cell data, attribute history, node); the news-list flag is read
// only by the news view.
using ViewConstructor = TMultiViewChild* (*)(TMultiViewMain* owner, uint8_t newsList, const VIEW_ATTR_15* attributes,
                                             MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history, PageNode* node);

// Null removes the kind's class again.
void RegisterViewClass(ViewKind kind, ViewConstructor make);
ViewConstructor ViewClassOf(ViewKind kind);
// The kinds that have a class of their own: charts, ranking board, quote board, news, F10 and the T-board.
bool KindHasOwnClass(ViewKind kind);
// Trend, candlestick and F10 views step through a contract list.
bool KindSteps(ViewKind kind);
