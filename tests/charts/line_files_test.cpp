// The drawn-line and reference-line files: layout, per-chart replacement, panes by indicator name, damaged files
// set aside and records checked one by one.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "charts/line_files.h"
#include "line_fixture.h"
#include "platform/testing/harness.h"
#include "win32/winuser.h"

using namespace linetest;

namespace {

class LineFiles : public ::testing::Test {
  protected:
    std::string Path() const { return tree.User() + "/linerec.dat"; }
    // Binary mode keeps each byte as it is on disk. A file that cannot be opened reads as an empty
    // string.
    std::string Bytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file. The stream is a temporary, so it is flushed and closed by the end
    // of the statement and a load right after sees all the bytes.
    void WriteBytes(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Makes a placed object without the mouse: only times and prices are set, not pixels. The
    // index chooses which of the names given to Save the object is stored under. For one-anchor
    // kinds t1 and p1 are ignored. The parameter hides the fixture's pane, hence this->pane.
    std::unique_ptr<TLine> Line(unsigned kind, int pane, uint32_t t0, float p0, uint32_t t1 = 0, float p1 = 0) {
        auto line = this->pane.Make(kind);
        line->context.paneIndex = pane;
        line->state = LINE_PLACED;
        line->anchors[0].time = t0, line->anchors[0].price = p0;
        if (line->anchorCount > 1) line->anchors[1].time = t1, line->anchors[1].price = p1;
        return line;
    }
    // Loads into panes showing the given indicators, in order.
    std::vector<std::unique_ptr<TLine>> Load(const LineChartKey& key, std::vector<const char*> names) {
        std::vector<LinePane> panes;
        for (size_t i = 0; i < names.size(); ++i) {
            LinePane p{names[i], pane.Context()};
            // All panes share one mapping; the index, equal to the position in names, is how a
            // test tells which pane an object came back to.
            p.context.paneIndex = static_cast<int32_t>(i);
            panes.push_back(p);
        }
        TLine* table[kMaxChartLines] = {};
        const int n = LoadChartLines(Path(), key, panes.data(), static_cast<int>(panes.size()), table, kMaxChartLines);
        std::vector<std::unique_ptr<TLine>> out;
        // The loader fills the table with raw pointers and returns their number; ownership passes
        // to the unique_ptrs here, so the objects are freed with the result.
        for (int i = 0; i < n; ++i) out.emplace_back(table[i]);
        return out;
    }
    // The pointers are only lent: the caller still owns the objects, and the same one may appear
    // several times to give several equal records.
    bool Save(const LineChartKey& key, std::vector<const char*> names, const std::vector<TLine*>& lines) {
        return SaveChartLines(Path(), key, names.data(), static_cast<int>(names.size()), lines.data(),
                              static_cast<int>(lines.size()));
    }

    vxtest::RuntimeTree tree;
    Pane pane;
    const LineChartKey day{"SHFE", "cu2501", 8};
};

}  // namespace

TEST_F(LineFiles, FreshFileHoldsMagicCountAndFixedRecords) {
    auto a = Line(LTK_DDLINE, 0, 20, 120.5f, 40, 130.25f);
    auto t = Line(LTK_TEXT, 1, 30, 99);
    std::strcpy(t->text, "顶部");
    t->fontHeight = 18;
    t->fontStyle = 2;
    t->color = 0x00FF00;
    ASSERT_TRUE(Save(day, {"KLINE", "MACD"}, {a.get(), t.get()}));
    const std::string bytes = Bytes(Path());
    // An 8-byte header, magic then count, and two records of 368 bytes: 744 in all.
    ASSERT_EQ(bytes.size(), 8u + 2 * 368);
    EXPECT_EQ(bytes.substr(0, 4), "PSL6");
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 2u);
    LKEEPER r;
    // The second record starts at 8 + 368 = 376. It is copied out because the string's bytes need
    // not be aligned for the struct.
    std::memcpy(&r, bytes.data() + 8 + 368, sizeof r);
    EXPECT_STREQ(r.name, "MACD");
    EXPECT_EQ(r.period, 8);
    EXPECT_STREQ(r.market, "SHFE");
    EXPECT_STREQ(r.code, "cu2501");
    EXPECT_EQ(r.toolKind, LTK_TEXT);
    EXPECT_EQ(r.time0, 30u);
    EXPECT_STREQ(r.text, "顶部");
    EXPECT_EQ(r.fontHeight, 18);

    auto loaded = Load(day, {"KLINE", "MACD"});
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->toolKind, LTK_DDLINE);
    EXPECT_EQ(loaded[0]->state, LINE_PLACED);
    EXPECT_EQ(loaded[0]->anchors[1].time, 40u);
    EXPECT_FLOAT_EQ(loaded[0]->anchors[1].price, 130.25f);
    EXPECT_EQ(loaded[0]->derived[2].x, -1);
    EXPECT_EQ(loaded[1]->context.paneIndex, 1);
    EXPECT_STREQ(loaded[1]->text, "顶部");
    EXPECT_EQ(loaded[1]->color, 0x00FF00u);
    // The test never measured this text, so a positive width must come from saving or loading it.
    EXPECT_GT(loaded[1]->textSize.cx, 0);
}

TEST_F(LineFiles, EachChartReplacesOnlyItsOwnRecords) {
    // The first key differs from the day chart in the period alone, the second in market and code,
    // so each part of the key that separates charts is covered.
    const LineChartKey fiveMinutes{"SHFE", "cu2501", 4}, other{"DCE", "m2505", 8};
    auto a = Line(LTK_HORIZONTAL, 0, 20, 100), b = Line(LTK_VERTICAL, 0, 30, 110), c = Line(LTK_VERTICAL, 0, 40, 120);
    ASSERT_TRUE(Save(day, {"KLINE"}, {a.get(), b.get()}));
    ASSERT_TRUE(Save(fiveMinutes, {"KLINE"}, {c.get()}));
    ASSERT_TRUE(Save(other, {"KLINE"}, {c.get()}));
    // The day chart saved again with one object: its two records become one, the others stay.
    ASSERT_TRUE(Save(day, {"KLINE"}, {b.get()}));
    // Two, one and one records made four; the day chart's two became one, which leaves three.
    EXPECT_EQ(Bytes(Path()).size(), 8u + 3 * 368);
    EXPECT_EQ(Load(day, {"KLINE"}).size(), 1u);
    // A period shows only its own objects; the market and code compare without regard to case.
    auto five = Load(LineChartKey{"shfe", "CU2501", 4}, {"KLINE"});
    ASSERT_EQ(five.size(), 1u);
    // Time 40 belongs to c; the day chart's remaining object has 30, so this tells the two periods
    // apart.
    EXPECT_EQ(five[0]->anchors[0].time, 40u);
    // Saving a chart without objects removes its records; the last chart's leaves a zero count.
    ASSERT_TRUE(Save(day, {"KLINE"}, {}));
    ASSERT_TRUE(Save(fiveMinutes, {"KLINE"}, {}));
    ASSERT_TRUE(Save(other, {"KLINE"}, {}));
    // The length is given because the literal holds zero bytes; without it the string would end
    // after the magic. The file itself stays, as a bare header.
    EXPECT_EQ(Bytes(Path()), std::string("PSL6\0\0\0\0", 8));
}

TEST_F(LineFiles, ObjectsReturnOnlyInAPaneOfTheirIndicator) {
    auto line = Line(LTK_HORIZONTAL, 1, 20, 0.5f);
    ASSERT_TRUE(Save(day, {"KLINE", "MACD"}, {line.get()}));
    // The record is passed over, not deleted: the next load, with a matching pane, still finds it.
    EXPECT_TRUE(Load(day, {"KLINE", "KDJ"}).empty());
    auto loaded = Load(day, {"KLINE", "RSI", "macd", "MACD"});
    ASSERT_EQ(loaded.size(), 1u);
    // Two panes match, as case does not count. The first one gets the object, and it is loaded
    // once, not once per pane.
    EXPECT_EQ(loaded[0]->context.paneIndex, 2);
}

TEST_F(LineFiles, WrongMagicIsSetAsideAndTheChartGoesOnEmpty) {
    WriteBytes(Path(), "PSL5xxxxyyyy");
    vxtest::MessageBoxes boxes;
    // The answer must be ready before the load, which shows the box itself.
    boxes.Answer(IDOK);
    EXPECT_TRUE(Load(day, {"KLINE"}).empty());
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(tree.Exists("VexaUser/linerec.dat"));
    // The old bytes survive unchanged under the new extension, so nothing the user had is lost.
    EXPECT_EQ(Bytes(tree.User() + "/linerec.old"), "PSL5xxxxyyyy");
    // The next save starts a fresh file.
    auto line = Line(LTK_HORIZONTAL, 0, 20, 100);
    ASSERT_TRUE(Save(day, {"KLINE"}, {line.get()}));
    EXPECT_EQ(Bytes(Path()).size(), 8u + 368);
}

TEST_F(LineFiles, DamagedRecordsArePassedOverOneByOne) {
    auto good = Line(LTK_DOT_DOT, 0, 20, 100, 30, 110);
    // Five equal records: the first four are damaged below, each in its own way, and the fifth
    // stays whole.
    ASSERT_TRUE(Save(day, {"KLINE"}, {good.get(), good.get(), good.get(), good.get(), good.get()}));
    std::string bytes = Bytes(Path());
    // Overwrites one field in the file image: record n starts at 8 + n * 368, and the offset comes
    // from the struct.
    auto patch = [&](int record, size_t offset, const void* value, size_t size) {
        std::memcpy(&bytes[8 + record * 368 + offset], value, size);
    };
    // A kind for which the factory makes no object.
    const uint16_t unknownKind = 28;
    const int32_t badPeriod = 15;
    const float nan = std::nanf("");
    patch(0, offsetof(LKEEPER, toolKind), &unknownKind, 2);
    patch(1, offsetof(LKEEPER, period), &badPeriod, 4);
    patch(2, offsetof(LKEEPER, price1), &nan, 4);
    std::memset(&bytes[8 + 3 * 368], 'X', 68);  // name, market and code without a terminator
    // A count far past the file's size: only whole records are read.
    const uint32_t count = 1000000;
    std::memcpy(&bytes[4], &count, 4);
    // Taken after all the damage, so both files below carry the same bad records and the same
    // false count.
    const std::string whole = bytes;
    // 1848 bytes become 1748. Less the header that is 1740, or four whole records and a part; the
    // good fifth is the one cut off, so nothing loads.
    bytes.resize(bytes.size() - 100);
    WriteBytes(Path(), bytes);
    EXPECT_TRUE(Load(day, {"KLINE"}).empty());
    // 100 extra bytes are too few for a sixth record and must be ignored. The five whole ones are
    // read, and only the last passes the checks.
    WriteBytes(Path(), whole + std::string(100, '\0'));
    auto loaded = Load(day, {"KLINE"});
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_FLOAT_EQ(loaded[0]->anchors[1].price, 110);
}

TEST_F(LineFiles, ReferenceLinesEndAtANaN) {
    const std::string path = tree.User() + "/RefLine.dat";
    RefLineSet three;
    three.count = 3;
    // Gives 10.5, 21 and 31.5, which a double holds exactly, so the values can be compared without
    // a tolerance.
    for (int i = 0; i < 3; ++i) three.values[i] = 10.5 * (i + 1), three.attributes[i] = static_cast<uint8_t>(i + 1);
    RefLineSet sixteen;
    sixteen.count = 16;
    for (int i = 0; i < 16; ++i) sixteen.values[i] = i;
    ASSERT_TRUE(SaveRefLines(path, "SHFE", "cu2501", three));
    ASSERT_TRUE(SaveRefLines(path, "DCE", "m2505", sixteen));
    std::string bytes = Bytes(path);
    ASSERT_EQ(bytes.size(), 8u + 2 * 176);
    EXPECT_EQ(bytes.substr(0, 4), "PSR1");
    RefLineFileRecord r;
    std::memcpy(&r, bytes.data() + 8, sizeof r);
    // The record carries its length by a NaN after the last value: three lines put it at index 3.
    // Sixteen fill the array and leave no room for one, so the reader must also stop at the
    // array's end.
    EXPECT_TRUE(std::isnan(r.values[3]));
    std::memcpy(&r, bytes.data() + 8 + 176, sizeof r);
    EXPECT_FALSE(std::isnan(r.values[15]));

    RefLineSet read;
    ASSERT_TRUE(LoadRefLines(path, "shfe", "CU2501", &read));
    EXPECT_EQ(read.count, 3);
    EXPECT_EQ(read.values[2], 31.5);
    EXPECT_EQ(read.attributes[2], 3);
    // The same set is reused on purpose: its count must go from 3 to 16, and then to 0 for an
    // instrument the file does not have.
    ASSERT_TRUE(LoadRefLines(path, "DCE", "m2505", &read));
    EXPECT_EQ(read.count, 16);
    EXPECT_FALSE(LoadRefLines(path, "CZCE", "SR505", &read));
    EXPECT_EQ(read.count, 0);
    // No lines left: the record goes.
    ASSERT_TRUE(SaveRefLines(path, "SHFE", "cu2501", RefLineSet{}));
    // One record is left, the other instrument's, so removing a chart's lines does not touch its
    // neighbours.
    EXPECT_EQ(Bytes(path).size(), 8u + 176);
    // A wrong magic is set aside.
    WriteBytes(path, "JUNK");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_FALSE(LoadRefLines(path, "DCE", "m2505", &read));
    EXPECT_EQ(Bytes(tree.User() + "/RefLine.old"), "JUNK");
}
