// The fixed layouts of the records that files and frames share with the servers.
#include <gtest/gtest.h>

#include <cstddef>

#include "marketdata/data_records.h"
#include "marketdata/market_info.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"

namespace {

// Records are read and written as raw bytes, so a field that moves would silently change the
// meaning of existing files and frames. Inserting, resizing or reordering a member shifts the
// offsets of those behind it. Odd offsets, such as 9 for TickRecord.volume, show that the
// structures are packed; default alignment would add padding.
TEST(Records, FieldOffsetsMatchTheFileLayouts) {
    struct Case {
        const char* field;
        size_t offset, expected;
    };
    // The distances also fix the sizes of what lies between: bid at 82 and ask at 162 leave 80
    // bytes for the bid side, and averagePrice at 242 leaves the same for the ask side. The market
    // table test writes damage at offsets 24, 43 and 1739 as plain numbers, so a change here must
    // be carried over to it.
    std::vector<Case> cases = {
        {"NAMEITEM.code", offsetof(NAMEITEM, code), 2},
        {"NAMEITEM.divisor", offsetof(NAMEITEM, divisor), 44},
        {"NAMEITEM.market", offsetof(NAMEITEM, market), 52},
        {"NAMEITEM.ownIndex", offsetof(NAMEITEM, ownIndex), 53},
        {"MKTINFO.folder", offsetof(MKTINFO, folder), 24},
        {"MKTINFO.capacity", offsetof(MKTINFO, capacity), 35},
        {"MKTINFO.closeMinute", offsetof(MKTINFO, closeMinute), 41},
        {"MKTINFO.varieties", offsetof(MKTINFO, varieties), 43},
        {"MKTINFO.extension", offsetof(MKTINFO, extension), 1739},
        {"VARIETYINFO.code", offsetof(VARIETYINFO, code), 22},
        {"VARIETYINFO.sessionEnd", offsetof(VARIETYINFO, sessionEnd), 40},
        {"VARIETYINFO.totalMinutes", offsetof(VARIETYINFO, totalMinutes), 51},
        {"QuoteRecord.indexCounts", offsetof(QuoteRecord, indexCounts), 32},
        {"QuoteRecord.last", offsetof(QuoteRecord, last), 46},
        {"QuoteRecord.openInterest", offsetof(QuoteRecord, openInterest), 58},
        {"QuoteRecord.time", offsetof(QuoteRecord, time), 78},
        {"QuoteRecord.bid", offsetof(QuoteRecord, bid), 82},
        {"QuoteRecord.ask", offsetof(QuoteRecord, ask), 162},
        {"QuoteRecord.averagePrice", offsetof(QuoteRecord, averagePrice), 242},
        {"QuoteRecord.referenceVolume", offsetof(QuoteRecord, referenceVolume), 246},
        {"TickRecord.volume", offsetof(TickRecord, volume), 9},
        {"TickRecord.openInterest", offsetof(TickRecord, openInterest), 17},
        {"TrendFileHeader.layout", offsetof(TrendFileHeader, layout), 24},
        {"TrendFileHeader.updates", offsetof(TrendFileHeader, updates), 45},
        {"TrendPoint.open", offsetof(TrendPoint, open), 24},
        {"TrendPoint.indexCount2", offsetof(TrendPoint, indexCount2), 44},
        {"TrendPoint.averagePrice", offsetof(TrendPoint, averagePrice), 52},
        {"BarRecord.volume", offsetof(BarRecord, volume), 20},
        {"BarRecord.settlement", offsetof(BarRecord, settlement), 36},
        {"BarRecord.restVolume", offsetof(BarRecord, restVolume), 44},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each field that moved.
    for (const Case& c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
}

}  // namespace
