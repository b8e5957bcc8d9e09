// The parameter file: per-period values written by slot, found by name, clamped on load, and files of another
// version set aside.
#include "formula/index_param_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "index_store_fixture.h"
#include "testing/crash_saves.h"
#include "testing/harness.h"
#include "win32/winuser.h"

using namespace storefixture;

namespace {

// Each test starts with MA in the store, its parameters N1 and N2 ranging from 1 to 100 with
// stored values 5 and 10. Tests then work on separate copies, so a value of 5 or 10 in a copy or
// in the file points to the store as its source.
class IndexParamFile : public StoreTest {
  protected:
    CVxIndex* stored = nullptr;

    IndexParamFile() {
        stored = Add("G", "MA", "X:CLOSE;", kIndexSystem);
        stored->AddParam(Param("N1", 1, 100, 5));
        stored->AddParam(Param("N2", 1, 100, 10));
    }

    // A chart's copy of the stored indicator, with its own current values.
    static void Chart(CVxIndex& copy, const char* name, double n1, double n2) {
        strcpy(copy.name, name);
        copy.AddParam(Param("N1", 1, 100, 5));
        copy.AddParam(Param("N2", 1, 100, 10));
        // Set after AddParam, so the current value departs from the default, which stays at 5 or
        // 10.
        copy.params[0].value = n1;
        copy.params[1].value = n2;
    }

    std::string File() const { return tree.ReadFile("VexaUser/iparam.dat"); }
    // The file is a 4-byte version followed by records of equal size, so record 1 starts at 4 +
    // 2064 = 2068. The bytes are copied out because that offset need not be aligned for the
    // doubles. The caller must know that the record is there.
    static IndexParamRecord RecordAt(const std::string& file, size_t i) {
        IndexParamRecord r;
        memcpy(&r, file.data() + 4 + i * sizeof r, sizeof r);
        return r;
    }
    // A non-zero cut drops that many bytes from the end, leaving a last record that is incomplete.
    void WriteFile(int32_t version, const std::vector<IndexParamRecord>& records, size_t cut = 0) {
        std::string bytes(reinterpret_cast<const char*>(&version), 4);
        for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        tree.WriteFile("VexaUser/iparam.dat", bytes.substr(0, bytes.size() - cut));
    }
    static IndexParamRecord Record(const char* name, double n1, double n2) {
        IndexParamRecord r;
        // Clears the bytes after the name and the values of further parameters, so nothing
        // undefined reaches the file.
        memset(&r, 0, sizeof r);
        strcpy(r.name, name);
        for (int s = 0; s < 16; ++s) {
            r.values[0][s] = n1;
            r.values[1][s] = n2;
        }
        return r;
    }
};

}  // namespace

TEST_F(IndexParamFile, WithoutAFileLoadingTakesTheStoredValuesAndSavingCreatesIt) {
    CVxIndex copy;
    // The lower-case name still finds the stored "MA", so the 50 and 60 give way to 5 and 10.
    Chart(copy, "ma", 50, 60);
    LoadIndexParams(&copy, 3);
    EXPECT_EQ(copy.params[0].value, 5);
    EXPECT_EQ(copy.params[1].value, 10);

    copy.params[0].value = 7;
    copy.params[1].value = 8;
    SaveIndexParams(&copy, 8);
    std::string file = File();
    ASSERT_EQ(file.size(), 4u + 2064u);
    EXPECT_EQ(file.substr(0, 4), Le32(1));
    IndexParamRecord r = RecordAt(file, 0);
    EXPECT_STREQ(r.name, "ma");
    for (int s = 0; s < 16; ++s) {
        // A new record has to fill all 16 slots: the saved one takes the copy's 7 and 8, the
        // others take the stored 5 and 10.
        EXPECT_EQ(r.values[0][s], s == 8 ? 7 : 5) << s;
        EXPECT_EQ(r.values[1][s], s == 8 ? 8 : 10) << s;
    }
}

TEST_F(IndexParamFile, SlotZeroWritesEveryColumnAndAnotherSlotOnlyItsOwn) {
    // MA comes second, so the search must pass over a record that has to stay as it was.
    WriteFile(1, {Record("OTHER", 1, 1), Record("MA", 20, 30)});
    CVxIndex copy;
    Chart(copy, "MA", 40, 50);
    SaveIndexParams(&copy, 5);
    IndexParamRecord r = RecordAt(File(), 1);
    for (int s = 0; s < 16; ++s) EXPECT_EQ(r.values[0][s], s == 5 ? 40 : 20) << s;

    copy.params[0].value = 60;
    // Slot 0 stands for every period: 60 and 50 go into all 16 columns, including the 40 saved in
    // slot 5 before. The file keeps its size because the record is rewritten in place.
    SaveIndexParams(&copy, 0);
    std::string file = File();
    ASSERT_EQ(file.size(), 4u + 2 * 2064u);
    r = RecordAt(file, 1);
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(r.values[0][s], 60) << s;
        EXPECT_EQ(r.values[1][s], 50) << s;
    }
    EXPECT_EQ(RecordAt(file, 0).values[0][0], 1);
}

TEST_F(IndexParamFile, LoadedValuesAreClampedToTheParameterRange) {
    struct Case {
        double saved, loaded;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Finite values move to the nearer limit, so 200 becomes 100 and 0 becomes 1. NaN and the
    // infinities have no sensible nearest value and fall back to the default, 5.
    for (auto c : std::vector<Case>{{200, 100}, {0, 1}, {nan, 5}, {inf, 5}, {-inf, 5}, {42, 42}, {100, 100}}) {
        IndexParamRecord r = Record("Ma", 0, 0);
        // The other slots hold 0, which would load as 1, so reading the wrong slot shows up.
        r.values[0][4] = c.saved;
        WriteFile(1, {r});
        CVxIndex copy;
        Chart(copy, "MA", 33, 33);
        copy.params[0].defaultValue = 5;
        LoadIndexParams(&copy, 4);
        EXPECT_EQ(copy.params[0].value, c.loaded) << c.saved;
    }
}

TEST_F(IndexParamFile, AMissingRecordLeavesTheValuesAndIsAppended) {
    WriteFile(1, {Record("OTHER", 1, 1)});
    CVxIndex copy;
    Chart(copy, "MA", 33, 34);
    LoadIndexParams(&copy, 2);
    // Unlike the case without a file, a file that lacks the indicator leaves the copy's values
    // alone.
    EXPECT_EQ(copy.params[0].value, 33);
    SaveIndexParams(&copy, 2);
    EXPECT_EQ(File().size(), 4u + 2 * 2064u);
    EXPECT_STREQ(RecordAt(File(), 1).name, "MA");
}

TEST_F(IndexParamFile, ACutLastRecordIsReplacedByTheNextNewOne) {
    // The second record lacks its last 100 bytes. Appending after it would shift every later
    // record, so the new one must start at the end of the last whole record.
    WriteFile(1, {Record("OTHER", 1, 1), Record("CUT", 2, 2)}, 100);
    CVxIndex copy;
    Chart(copy, "MA", 33, 34);
    SaveIndexParams(&copy, 0);
    std::string file = File();
    ASSERT_EQ(file.size(), 4u + 2 * 2064u);
    EXPECT_STREQ(RecordAt(file, 1).name, "MA");
    EXPECT_EQ(RecordAt(file, 1).values[1][15], 34);
}

TEST_F(IndexParamFile, AFileOfAnotherVersionIsSetAsideNotDeleted) {
    WriteFile(2, {Record("MA", 20, 30)});
    std::string original = File();
    CVxIndex copy;
    Chart(copy, "MA", 33, 34);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    LoadIndexParams(&copy, 1);
    EXPECT_EQ(copy.params[0].value, 33);
    EXPECT_FALSE(tree.Exists("VexaUser/iparam.dat"));
    EXPECT_EQ(tree.ReadFile("VexaUser/iparam.old"), original);

    WriteFile(2, {Record("MA", 20, 30)});
    // Saving sets the foreign file aside as loading does, then starts a new file with version 1
    // and a single record.
    SaveIndexParams(&copy, 0);
    EXPECT_EQ(File().size(), 4u + 2064u);
    EXPECT_EQ(File().substr(0, 4), Le32(1));
    EXPECT_EQ(tree.ReadFile("VexaUser/iparam.old"), original);
}

TEST_F(IndexParamFile, AChainLoadsWholeAndSavesOnlyItsHead) {
    Add("G", "VOL", "X:VOL;", kIndexSystem)->AddParam(Param("M", 1, 100, 5));
    WriteFile(1, {Record("ma", 20, 30), Record("vol", 44, 0)});
    CVxIndex head;
    Chart(head, "MA", 1, 1);
    auto* tail = new CVxIndex;
    strcpy(tail->name, "VOL");
    tail->AddParam(Param("M", 1, 100, 5));
    // The chain is linked through next; loading follows it and finds each indicator's own record
    // by name.
    head.next = tail;
    LoadIndexParams(&head, 6);
    EXPECT_EQ(head.params[1].value, 30);
    EXPECT_EQ(tail->params[0].value, 44);

    tail->params[0].value = 9;
    head.params[0].value = 11;
    SaveIndexParams(&head, 6);
    EXPECT_EQ(RecordAt(File(), 0).values[0][6], 11);
    // The tail's 9 was not written; its record still has the 44 from before.
    EXPECT_EQ(RecordAt(File(), 1).values[0][6], 44);
}

TEST_F(IndexParamFile, ASaveKilledHalfWayLeavesTheOldValuesOrTheNew) {
    // Many indicators, so a save takes long enough to be killed inside; the last one's values alternate.
    std::vector<IndexParamRecord> records;
    // With MA the file has 101 records, 4 + 101 * 2064 = 208468 bytes.
    for (int i = 0; i < 100; ++i) records.push_back(Record(("I" + std::to_string(i)).c_str(), i, i));
    records.push_back(Record("MA", 1, 1));
    WriteFile(1, records);
    CVxIndex copies[2];
    Chart(copies[0], "MA", 20, 21);
    Chart(copies[1], "MA", 30, 31);
    std::string files[2];
    // Records what the file looks like after each of the two saves. As the saves differ in MA
    // alone, these are the two contents a killed save may leave behind.
    for (int v = 0; v < 2; ++v) {
        SaveIndexParams(&copies[v], 0);
        files[v] = File();
    }
    auto failures = vxtest::KillDuringSaves(
        tree.User() + "/iparam.dat", 30, 4, [&](uint32_t save) { SaveIndexParams(&copies[save % 2], 0); },
        [&](const std::string& bytes) { return bytes == files[0] || bytes == files[1]; });
    // The message is evaluated only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}
