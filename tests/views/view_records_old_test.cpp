// Old page-file records: each version's chain to the current attributes and cell data, and images that are cut
// short or of no version.
#include "views/view_records_old.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "views_fixture.h"

namespace {

using namespace vxtest;

using OldRecords = ViewTables;

// Gives a record's raw memory, padding included, in the form the lift functions take.
template <typename T>
std::vector<uint8_t> Image(const T& record) {
    std::vector<uint8_t> bytes(sizeof record);
    memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Clears padding as well as fields, so whatever a test does not set is zero in the image. The cast
// to void* tells the compiler that overwriting an object of class type is intended.
template <typename T>
T Zeroed() {
    T record;
    memset(static_cast<void*>(&record), 0, sizeof record);
    return record;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
// lift the caller's checks still run on the result.
VIEW_ATTR_15 Lift(const std::vector<uint8_t>& image, int version) {
    VIEW_ATTR_15 out;
    std::string error;
    EXPECT_TRUE(LiftViewAttr(image.data(), image.size(), version, out, &error)) << error;
    return out;
}

TEST_F(OldRecords, Version05BoardKeepsItsSixteenBlocksAndGetsZoomAndFirstRow) {
    auto r = Zeroed<VIEW_ATTR_5>();
    r.common.kind = ViewKind::QuoteBoard;
    r.common.columnCount = 3;
    r.columnIds[2] = 59;
    r.blockCount = 16;
    // No blocks with ids 100 to 115 are made here, so the result shows that version 5 ids are
    // carried over as numbers, without a lookup.
    for (int i = 0; i < 16; ++i) r.blockIds[i] = 100 + i;
    VIEW_ATTR_15 a = Lift(Image(r), 5);
    EXPECT_EQ(a.blockCount, 16);
    EXPECT_EQ(a.blockIds[15], 115);
    // Zoom and first row are not set in the record; the lift supplies them.
    EXPECT_EQ(a.fontZoom, 1);
    EXPECT_EQ(a.firstRow, -1);
    EXPECT_EQ(a.columnIds[2], 59);

    // Only the kind differs from the record above, so the default first row depends on it: -1 for
    // a quote board, 1 for a K-line.
    r.common.kind = ViewKind::KLine;
    EXPECT_EQ(Lift(Image(r), 5).firstRow, 1);
}

// Builds the same board in the record of each version and expects the same blocks from all of
// them, while the contract and the first row depend on what the version stores.
TEST_F(OldRecords, EachVersionFindsItsBoardBlocksByNameAndItsContractByText) {
    int a = ListBlock("甲", 0, {0});
    int b = ListBlock("乙", 1, {0});
    // The middle name belongs to no block and must be dropped, so three names give two ids. They
    // follow the order of the names, {b, a}, not the order in which the blocks were made.
    auto named = [&](auto& names) {
        strcpy(names[0], "乙");
        strcpy(names[1], "没有");
        strcpy(names[2], "甲");
    };
    auto v7 = Zeroed<VIEW_ATTR_FILE_VERSION_7>();
    v7.attr.common.kind = ViewKind::QuoteBoard;
    v7.attr.blockCount = 3;
    named(v7.blockNames);
    auto v8 = Zeroed<VIEW_ATTR_FILE_VERSION_8>();
    v8.attr.common.kind = ViewKind::QuoteBoard;
    v8.attr.blockCount = 3;
    v8.attr.firstRow = 40;
    named(v8.blockNames);
    auto v10 = Zeroed<VIEW_ATTR_FILE_VERSION_10>();
    // The version 10 record derives from the version 8 one, so assigning the base part copies
    // attributes and names, leaving only the contract text to add.
    static_cast<VIEW_ATTR_FILE_VERSION_8&>(v10) = v8;
    strcpy(v10.contractText, "shfe cu2407");
    auto v11 = Zeroed<VIEW_ATTR_FILE_VERSION_11>();
    v11.attr.common.kind = ViewKind::QuoteBoard;
    v11.attr.blockCount = 3;
    named(v11.blockNames);
    strcpy(v11.contractText, "shfe cu2407");
    auto v12 = Zeroed<VIEW_ATTR_FILE_VERSION_12>();
    // Relies on the version 12 attributes beginning with the version 11 layout; the rest stays
    // zero from Zeroed. The version 13 record is filled the same way.
    memcpy(static_cast<void*>(&v12.attr), &v11.attr, sizeof v11.attr);
    named(v12.blockNames);
    strcpy(v12.contractText, "shfe cu2407");
    auto v13 = Zeroed<VIEW_ATTR_FILE_VERSION_13>();
    memcpy(static_cast<void*>(&v13.attr), &v11.attr, sizeof v11.attr);
    named(v13.blockNames);
    strcpy(v13.contractText, "shfe cu2407");
    auto v14 = Zeroed<VIEW_ATTR_FILE_VERSION_14>();
    // The version 14 record wraps a whole version 13 one in its second part.
    v14.record = v13;
    auto v15 = Zeroed<VIEW_ATTR_FILE_VERSION_15>();
    v15.attr.kind = ViewKind::QuoteBoard;
    v15.attr.blockCount = 3;
    named(v15.blockNames);
    strcpy(v15.contractText, "shfe cu2407");

    struct Case {
        int version;
        std::vector<uint8_t> image;
        bool byText;
        int firstRow;
    };
    // Versions 8 and 9 share one image, yet the stored first row 40 counts only from 9 on; 8 gets
    // the default -1. The record named 15 is lifted as version 16.
    for (const Case& c : std::vector<Case>{{7, Image(v7), false, -1},
                                           {8, Image(v8), false, -1},
                                           {9, Image(v8), false, 40},
                                           {10, Image(v10), true, 40},
                                           {11, Image(v11), true, 0},
                                           {12, Image(v12), true, 0},
                                           {13, Image(v13), true, 0},
                                           {14, Image(v14), true, 0},
                                           {16, Image(v15), true, 0}}) {
        VIEW_ATTR_15 out = Lift(c.image, c.version);
        EXPECT_EQ(out.kind, ViewKind::QuoteBoard) << c.version;
        EXPECT_EQ(std::vector<int>(out.blockIds, out.blockIds + out.blockCount), (std::vector<int>{b, a})) << c.version;
        // Contract(0, 2) is cu2407, the instrument named in the text. Versions 7 to 9 have no such
        // text, so for them the comparison must come out false.
        EXPECT_EQ(out.contract.Get() == Contract(0, 2), c.byText) << c.version;
        EXPECT_EQ(out.firstRow, c.firstRow) << c.version;
    }
}

// The configured property 4096 differs from the record's 0x24, so the result tells which source
// was used: the settings for version 11, the record for version 12.
TEST_F(OldRecords, DisplayBitsOfVersion12AreKeptAndVersion11TakesTheSettings) {
    Cfg("defui.ini", "[UI]\r\nProperty=4096\r\n[News]\r\nWebURL1=http://127.0.0.1/default\r\n");
    auto v11 = Zeroed<VIEW_ATTR_FILE_VERSION_11>();
    v11.attr.common.kind = ViewKind::KLine;
    auto v12 = Zeroed<VIEW_ATTR_FILE_VERSION_12>();
    v12.attr.common.kind = ViewKind::KLine;
    v12.attr.property = 0x24;
    v12.attr.detailItems[31] = 7;
    EXPECT_EQ(Lift(Image(v11), 11).property, 4096u);
    VIEW_ATTR_15 out = Lift(Image(v12), 12);
    EXPECT_EQ(out.property, 0x24u);
    EXPECT_EQ(out.detailItems[31], 7);
    // The version 12 record was given no address, so it comes from WebURL1.
    EXPECT_STREQ(out.url, "http://127.0.0.1/default");
}

TEST_F(OldRecords, Version13And14NewsCellsKeepTheirOwnAddress) {
    Cfg("defui.ini", "[News]\r\nWebURL1=http://127.0.0.1/default\r\n");
    auto v13 = Zeroed<VIEW_ATTR_FILE_VERSION_13>();
    v13.attr.common.kind = ViewKind::News;
    strcpy(v13.attr.url, "http://127.0.0.1/own");
    auto v14 = Zeroed<VIEW_ATTR_FILE_VERSION_14>();
    v14.record = v13;
    // The first part of a version-14 record is never read.
    v14.unused.common.kind = ViewKind::KLine;
    strcpy(v14.unused.url, "http://127.0.0.1/first-part");
    EXPECT_STREQ(Lift(Image(v13), 13).url, "http://127.0.0.1/own");
    VIEW_ATTR_15 out = Lift(Image(v14), 14);
    EXPECT_EQ(out.kind, ViewKind::News);
    EXPECT_STREQ(out.url, "http://127.0.0.1/own");
    // An empty address counts as none, so the configured one takes its place.
    v13.attr.url[0] = 0;
    EXPECT_STREQ(Lift(Image(v13), 13).url, "http://127.0.0.1/default");
}

// Version 5 keeps the stored contract and derives its text from it; version 10 goes the other way,
// and its stored contract loses to the text.
TEST_F(OldRecords, OverlaysBeforeVersion10StayAndLaterOnesResolveFromTheirTexts) {
    auto d5 = Zeroed<MVCDATA_5>();
    d5.chart.overlayContracts[0].Set(Contract(1, 1));
    d5.chart.overlayContracts[1].SetNone();
    d5.chart.graphCount = 2;
    d5.blockCount = 2;
    // As with the attributes, the id is kept although no block 77 exists.
    d5.blockIds[1] = 77;
    MVCDATA_16 out;
    std::vector<uint8_t> image = Image(d5);
    ASSERT_TRUE(LiftCellData(image.data(), image.size(), 5, out));
    EXPECT_EQ(out.overlayContracts[0].Get(), Contract(1, 1));
    EXPECT_STREQ(out.overlayTexts[0], "dce m2409");
    EXPECT_EQ(out.blockIds[1], 77);
    EXPECT_EQ(out.graphCount, 2);
    EXPECT_EQ(out.paneShares[0], 0.0f);

    auto d10 = Zeroed<MVCDATA_10>();
    // Both stored contracts are dce m2409 while the texts say something else, so a lift that
    // trusted the contracts would fail below.
    d10.chart.overlayContracts[0].Set(Contract(1, 1));
    d10.chart.overlayContracts[1].Set(Contract(1, 1));
    strcpy(d10.overlayTexts[0], "shfe cu2406");
    // A market without an instrument resolves to nothing, and the overlay list ends at that entry.
    strcpy(d10.overlayTexts[1], "shfe");
    d10.paneShares[0] = 0.5f;
    image = Image(d10);
    // The output still holds the version 5 result, so the lift has to overwrite it rather than
    // fill gaps.
    ASSERT_TRUE(LiftCellData(image.data(), image.size(), 10, out));
    EXPECT_EQ(out.overlayContracts[0].Get(), Contract(0, 1));
    EXPECT_TRUE(out.overlayContracts[1].EndsList());
    EXPECT_EQ(out.paneShares[0], 0.5f);
}

// The values differ from field to field, so one copied to a wrong place shows. The block's name is
// not in the test's record; it is found through the id.
TEST_F(OldRecords, LaterCellDataMovesEveryFieldToItsNewPlace) {
    int a = ListBlock("甲", 0, {0});
    auto d12 = Zeroed<MVCDATA_12>();
    d12.blockCount = 1;
    d12.blockIds[0] = static_cast<uint16_t>(a);
    d12.columnCount = 2;
    d12.columnIds[1] = 30;
    d12.chart.trendPanes = 3;
    d12.chart.linked = 1;
    d12.chart.firstOverlayParam = 0xABCD;
    d12.paneShares[4] = 0.25f;
    d12.property = 0x40;
    strcpy(d12.chart.graphNames[5], "WR");
    std::vector<uint8_t> image = Image(d12);
    MVCDATA_16 out;
    ASSERT_TRUE(LiftCellData(image.data(), image.size(), 12, out));
    EXPECT_EQ(out.columnIds[1], 30);
    EXPECT_EQ(out.trendPanes, 3);
    EXPECT_EQ(out.linked, 1);
    EXPECT_EQ(out.firstOverlayParam, 0xABCDu);
    EXPECT_EQ(out.paneShares[4], 0.25f);
    EXPECT_EQ(out.property, 0x40u);
    EXPECT_STREQ(out.graphNames[5], "WR");
    EXPECT_STREQ(out.blockNames[0], "甲");
    EXPECT_TRUE(out.overlayContracts[0].EndsList());  // no texts: the list is empty
}

TEST_F(OldRecords, ShortImagesAndUnknownVersionsAreRefused) {
    // Must be at least as long as the largest record size passed below, since the lifts read from
    // this buffer.
    std::vector<uint8_t> bytes(6000, 0);
    VIEW_ATTR_15 attr;
    MVCDATA_16 data;
    std::string error;
    for (int version : {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
        // Also protects the next line: subtracting 1 from a size of 0 would wrap to a huge value.
        ASSERT_GT(AttrRecordSize(version), 0u);
        EXPECT_FALSE(LiftViewAttr(bytes.data(), AttrRecordSize(version) - 1, version, attr, &error)) << version;
        EXPECT_EQ(error, "view attribute record is cut short");
        // The exact size is enough, an all-zero record is accepted, and the error argument may be
        // left out.
        EXPECT_TRUE(LiftViewAttr(bytes.data(), AttrRecordSize(version), version, attr)) << version;
        EXPECT_FALSE(LiftCellData(bytes.data(), CellDataRecordSize(version) - 41, version, data, &error)) << version;
        EXPECT_TRUE(LiftCellData(bytes.data(), CellDataRecordSize(version), version, data)) << version;
    }
    // 6 lies inside the range but has no record, 17 is just past the newest version, and 0 and -1
    // lie below the oldest.
    for (int version : {0, 6, 17, -1}) {
        EXPECT_FALSE(LiftViewAttr(bytes.data(), bytes.size(), version, attr, &error));
        EXPECT_EQ(error, "unknown page file version " + std::to_string(version));
        EXPECT_FALSE(LiftCellData(bytes.data(), bytes.size(), version, data));
    }
    // An empty image must be refused on its size before the null pointer is read.
    EXPECT_FALSE(LiftViewAttr(nullptr, 0, 16, attr));
}

TEST_F(OldRecords, Version11CellDataOfTheShorterLayoutHasItsTailDefaulted) {
    Cfg("defui.ini", "[UI]\r\nProperty=8\r\n");
    // The property is not set in this record; the 8 expected below comes from the settings.
    auto d11 = Zeroed<MVCDATA_11>();
    d11.columnCount = 1;
    d11.chart.infoVisible = 1;
    std::vector<uint8_t> image = Image(d11);
    MVCDATA_16 out;
    ASSERT_TRUE(LiftCellData(image.data(), image.size(), 11, out));
    EXPECT_EQ(out.columnCount, 1);
    EXPECT_EQ(out.infoVisible, 1);
    EXPECT_EQ(out.property, 8u);
    // The same bytes are too short as version 12, so the shorter layout is a concession to version
    // 11 alone.
    EXPECT_FALSE(LiftCellData(image.data(), image.size(), 12, out));
}

// Counts from a file later serve as loop bounds, so both lifts must bring them into range: here
// 1000 becomes 64, 40 becomes 16, -3 becomes 0 and a zoom of 99 becomes 10.
TEST_F(OldRecords, CountsBeyondTheirArraysAreClamped) {
    auto v10 = Zeroed<VIEW_ATTR_FILE_VERSION_10>();
    v10.attr.common.kind = ViewKind::RankBoard;
    v10.attr.common.columnCount = 1000;
    v10.attr.blockCount = 40;
    v10.attr.graphCount = -3;
    v10.attr.fontZoom = 99;
    // Fills the names without a terminator. A length of 15 afterwards means the lift put one in
    // the sixteenth byte; otherwise strlen would run on into the next name.
    memset(v10.attr.graphNames, 'A', sizeof v10.attr.graphNames);
    VIEW_ATTR_15 out = Lift(Image(v10), 10);
    EXPECT_EQ(out.columnCount, 64);
    EXPECT_EQ(out.blockCount, 16);
    EXPECT_EQ(out.graphCount, 0);
    EXPECT_EQ(out.fontZoom, 10);
    EXPECT_EQ(strlen(out.graphNames[0]), 15u);

    auto d16 = Zeroed<MVCDATA_16>();
    d16.blockCount = 500;
    d16.columnCount = -1;
    d16.graphCount = 7;
    // These texts have no terminator either, so resolving them must stop at the end of each array.
    memset(d16.overlayTexts, 'x', sizeof d16.overlayTexts);
    std::vector<uint8_t> image = Image(d16);
    MVCDATA_16 data;
    ASSERT_TRUE(LiftCellData(image.data(), image.size(), 16, data));
    EXPECT_EQ(data.blockCount, 1);  // no name is known: one block, id 0
    EXPECT_EQ(data.columnCount, 0);
    EXPECT_EQ(data.graphCount, 6);
}

}  // namespace
