// Indicator export files: what an export writes and asks, and how an import merges into the store, refuses foreign
// or damaged files, and guards the indicators it would replace.
#include "formula/index_export.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/login_result.h"
#include "index_store_fixture.h"
#include "win32/winuser.h"

using namespace storefixture;

namespace {

// Answers the password prompts in order; nullopt cancels.
class ScriptedPrompt : public IndexTextPrompt {
  public:
    // Taken from the front, one for each prompt. A list that is empty from the start means that
    // the test expects no prompt at all.
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> prompts;
    // Unset leaves the box as the caller preset it. The value is inverted on its way to the box,
    // so true clears it and false ticks it.
    std::optional<bool> untick;

    bool Prompt(const char* caption, const char* prompt, const char* checkCaption, bool* checked, bool passwordMode,
                int maxLength, std::string* text) override {
        EXPECT_STREQ(caption, "输入密码");
        EXPECT_TRUE(passwordMode);
        EXPECT_EQ(maxLength, 31);
        // Recorded before the answer is looked at, so a cancelled prompt is counted too. The box
        // caption follows a "|" and is absent when the caller offers no box, which lets a test
        // tell the two kinds of prompt apart.
        prompts.push_back(prompt + std::string(checkCaption ? "|" + std::string(checkCaption) : ""));
        if (checked && untick) *checked = !*untick;
        // ADD_FAILURE records the failure but does not leave the function, so the prompt then acts
        // as cancelled. A caller that asks again after a wrong password gets a way out of its
        // loop.
        if (answers.empty()) {
            ADD_FAILURE() << "an unexpected prompt: " << prompt;
            return false;
        }
        std::optional<std::string> answer = answers.front();
        answers.erase(answers.begin());
        if (!answer) return false;
        *text = *answer;
        return true;
    }
};

class IndexExport : public StoreTest {
  protected:
    // Returns the deciphered content, so tests can compare an export byte for byte with PioHeader
    // and PioGroup output.
    std::string Pio(const char* name = "out.pio") const {
        return Plain(tree.ReadFile(std::string("vexa/program/") + name), kExportKey);
    }
    // The magic and the version number that open the deciphered content. The refusal test alters
    // each of the two in turn.
    static std::string PioHeader() { return std::string("PiOutprt") + Le32(1); }
    // A group is a 0 byte and its name in 32 bytes, and each of its entries follows a 1 byte.
    // There is no count or end mark: the next 0 byte or the end of the data closes the group. The
    // markers are char literals because a string literal "\0" would append nothing.
    static std::string PioGroup(const std::string& name, const std::vector<Entry>& entries) {
        std::string out = '\0' + Field(name, 32);
        for (const Entry& e : entries) out += '\x01' + EntryBytes(e);
        return out;
    }
    // The key can be replaced to produce a file that is well formed inside but enciphered for
    // another purpose.
    void WritePio(const std::string& plain, const char* key = kExportKey) {
        tree.WriteFile("vexa/program/in.pio", Envelope(plain, key));
    }
    // Sets the password and the flag together and hands back the same pointer, so it can wrap an
    // Add call. The copy is not bounded: the password has to fit the field.
    static CVxIndex* Protect(CVxIndex* index, const char* password) {
        strcpy(index->password, password);
        index->flags |= kIndexProtected;
        return index;
    }
};

}  // namespace

// The selection arrives as D, C, A and must leave as G1 with A and C, then G2 with D. B was not
// selected and must not slip in with its group. No prompt object is needed because none of the
// indicators is protected.
TEST_F(IndexExport, AListSelectionIsWrittenInStoreOrder) {
    CVxIndex* a = Add("G1", "A", "A:CLOSE;");
    Add("G1", "B", "B:CLOSE;");
    CVxIndex* c = Add("G1", "C", "C:CLOSE;", kIndexSystem);
    CVxIndex* d = Add("G2", "D", "D:CLOSE;");
    strcpy(d->description, "说明");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    auto sections = IndexExportListSections(Store(), {d, c, a});
    EXPECT_EQ(ExportIndexFile(nullptr, "out.pio", sections, nullptr), 3);
    // Comparing the whole content also pins the system flag of C and the description of D, not
    // just the names and formulas.
    EXPECT_EQ(Pio(), PioHeader() + PioGroup("G1", {{"A", "A:CLOSE;"}, {"C", "C:CLOSE;", kIndexSystem}}) +
                         PioGroup("G2", {{"D", "D:CLOSE;", 0, "", "说明"}}));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("共导出 3 个指标。  "));
    EXPECT_FALSE(tree.Exists("vexa/program/pit.dat"));
}

TEST_F(IndexExport, GroupAndSingleSelections) {
    Add("G1", "A", "A:CLOSE;");
    CVxIndex* b = Add("G2", "B", "B:CLOSE;");
    Add("G2", "C", "C:CLOSE;");
    IndexExportSection group = IndexExportGroupSection(Store()->FindGroup("G2"));
    EXPECT_EQ(group.indices.size(), 2u);
    // Only the indicator is passed; its group is found from the store, since the written file
    // needs a group name even for a single entry.
    IndexExportSection single = IndexExportSingleSection(Store(), b);
    EXPECT_EQ(single.group, Store()->FindGroup("G2"));
    ASSERT_EQ(single.indices.size(), 1u);
    EXPECT_EQ(single.indices[0], b);
}

// Four of the five are written: A and E need no password, P1 is unlocked by the second answer, and
// P2 by that same password. P3 has a different one, so the remembered password fails and a third
// prompt appears.
TEST_F(IndexExport, ProtectedIndicatorsNeedTheirPasswords) {
    Add("G", "A", "A:CLOSE;");
    Protect(Add("G", "P1", "X:CLOSE;"), "abc");
    Protect(Add("G", "P2", "X:CLOSE;"), "ABC");
    Protect(Add("G", "P3", "X:CLOSE;"), "zz");
    Add("G", "E", "E:CLOSE;");
    ScriptedPrompt prompt;
    // P1: a wrong password asks again; the right one (in other letter case) with the box ticked covers P2; P3 is
    // cancelled and left out.
    prompt.answers = {"x", "Abc", std::nullopt};
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_EQ(ExportIndexFile(nullptr, "out.pio", {IndexExportGroupSection(Store()->FindGroup("G"))}, &prompt), 4);
    ASSERT_EQ(prompt.prompts.size(), 3u);
    EXPECT_EQ(prompt.prompts[0], "请输入指标 P1 的密码:|所有加密指标均使用此密码");
    EXPECT_EQ(prompt.prompts[2], "请输入指标 P3 的密码:|所有加密指标均使用此密码");
    std::string plain = Pio();
    // The 32 password bytes directly follow the 16 name bytes. The stored spelling "ABC" is
    // expected, not the "Abc" that was typed to unlock it.
    EXPECT_NE(plain.find(Field("P2", 16) + Field("ABC", 32)), std::string::npos) << "the password travels along";
    EXPECT_EQ(plain.find(Field("P3", 16)), std::string::npos);
    EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("共导出 4 个指标。  "));
}

// Both passwords are equal, so a remembered password would have opened P2 silently. The second
// prompt therefore proves that clearing the box stops the reuse.
TEST_F(IndexExport, AnUntickedBoxAsksEveryPassword) {
    Protect(Add("G", "P1", "X:CLOSE;"), "abc");
    Protect(Add("G", "P2", "X:CLOSE;"), "abc");
    ScriptedPrompt prompt;
    prompt.untick = true;
    prompt.answers = {"abc", "abc"};
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_EQ(ExportIndexFile(nullptr, "out.pio", {IndexExportGroupSection(Store()->FindGroup("G"))}, &prompt), 2);
    EXPECT_EQ(prompt.prompts.size(), 2u);
}

// The only indicator is cancelled, so the count is 0. The file must be gone even though it held an
// older export before the call.
TEST_F(IndexExport, NothingWrittenDeletesTheChosenFile) {
    Protect(Add("G", "P", "X:CLOSE;"), "pw");
    tree.WriteFile("vexa/program/out.pio", "an older export");
    ScriptedPrompt prompt;
    prompt.answers = {std::nullopt};
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_EQ(ExportIndexFile(nullptr, "out.pio", {IndexExportGroupSection(Store()->FindGroup("G"))}, &prompt), 0);
    EXPECT_FALSE(tree.Exists("vexa/program/out.pio"));
    EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("没有导出任何指标。  "));
}

TEST_F(IndexExport, AFailedWriteIsReported) {
    Add("G", "A", "A:CLOSE;");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // The fault has to be alive during the export call and is set up after the store is filled. A
    // failed write gives -1, distinct from the 0 of an export in which nothing was chosen.
    vxtest::ScopedFault fault(VxFault::FileWrite, 1);
    EXPECT_EQ(ExportIndexFile(nullptr, "out.pio", {IndexExportGroupSection(Store()->FindGroup("G"))}, nullptr), -1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("导出指标时出现错误：写入文件失败。  "));
}

// Only a final ".pio" counts, in any letter case, and the typed case is kept. A bare "pio" has no
// dot and so is a name, giving "pio.pio".
TEST(IndexExportName, PioExtensionIsAddedUnlessPresent) {
    struct Case {
        const char *typed, *file;
    };
    for (auto c : std::vector<Case>{{"mine", "mine.pio"},
                                    {"MINE.PIO", "MINE.PIO"},
                                    {"a.Pio", "a.Pio"},
                                    {"a.pio.txt", "a.pio.txt.pio"},
                                    {"pio", "pio.pio"}})
        EXPECT_EQ(WithPioExtension(c.typed), c.file) << c.typed;
}

TEST_F(IndexExport, ForeignOrBrokenFilesAreRefusedWithTheirMessages) {
    // Valid content, reused under the wrong key and without any envelope, so that only the
    // wrapping can be the cause of those two refusals.
    std::string good = PioHeader() + PioGroup("G", {{"A", "A:CLOSE;"}});
    struct Case {
        const char* what;
        std::string file;
        const char* message;
        int result;
    };
    // A wrong key and a missing envelope look the same to the importer and share one message,
    // while bad magic and a newer version have their own. In the last case the header is accepted
    // but an entry marker stands where a group must start: the result is -1, yet the message is
    // the ordinary count of 0.
    for (const auto& c : std::vector<Case>{
             {"made with the store key", Envelope(good, kStoreKey), "导入时出现错误，可能是文件格式不正确。  ", -1},
             {"not enciphered", good, "导入时出现错误，可能是文件格式不正确。  ", -1},
             {"wrong magic", Envelope("PiOutprX" + Le32(1), kExportKey), "指标导出文件格式不正确。  ", -1},
             {"version 2", Envelope("PiOutprt" + Le32(2) + PioGroup("G", {}), kExportKey),
              "指标导出文件版本太新，无法识别。请下载使用最新版本的行情软件。  ", -1},
             {"no group marker", Envelope(PioHeader() + '\x01', kExportKey), "共导入 0 个指标。  ", -1}}) {
        tree.WriteFile("vexa/program/in.pio", c.file);
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", nullptr), c.result) << c.what;
        ASSERT_EQ(boxes.Count(), 1u) << c.what;
        EXPECT_EQ(boxes.LastText(), VxGbkToUtf8(c.message)) << c.what;
        // The store is not cleared between cases, so this also guarantees that each case starts
        // with an empty one.
        EXPECT_EQ(Store()->firstGroup, nullptr) << c.what;
    }
}

// The count of 3 is N1, old and N2. "TREND" joins the existing "Trend", and "old" is matched to
// OLD across groups, so it is replaced in Other instead of being added to Trend. BAD has an
// unclosed parenthesis and is dropped without a message of its own.
TEST_F(IndexExport, ImportMergesGroupsAndReplacesInPlace) {
    Add("Trend", "A", "A:CLOSE;");
    Add("Other", "OLD", "OLD:CLOSE;");
    Add("Other", "Z", "Z:CLOSE;");
    std::string file = PioHeader() + PioGroup("TREND", {{"N1", "n1:close;", 0, "", "新"}, {"old", "NEWOLD:OPEN;"}}) +
                       PioGroup("Empty", {}) + PioGroup("Fresh", {{"N2", "N2:CLOSE;"}, {"BAD", "X:MA(CLOSE,5;"}}) +
                       PioGroup("Cut", {{"N3", "N3:CLOSE;"}});
    // Cutting 10 bytes damages the last entry, N3. Its group header was already read, so Cut is
    // created but stays empty.
    WritePio(file.substr(0, file.size() - 10));
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDYES).Answer(IDOK);
    EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", nullptr), 3);
    // The replaced indicator keeps its group and place; a damaged tail costs only what it held.
    EXPECT_EQ(Layout(), "Trend:A,N1|Other:old,Z|Empty:|Fresh:N2|Cut:");
    EXPECT_STREQ(Store()->FindIndex("old")->formula, "NEWOLD:OPEN;");
    // The file held "n1:close;", so importing also brings the formula into upper case.
    EXPECT_STREQ(Store()->FindIndex("N1")->formula, "N1:CLOSE;");
    EXPECT_STREQ(Store()->FindIndex("N1")->description, "新");
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "指标 old 已存在，是否覆盖？  ");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "共导入 3 个指标。  ");
    EXPECT_EQ(boxes.Asked()[1].captionGbk, "导入完毕");
}

TEST_F(IndexExport, AnsweringNoSkipsAndCancelStopsButStillReports) {
    Add("G", "A", "A:CLOSE;");
    Add("G", "B", "B:CLOSE;");
    WritePio(PioHeader() +
             PioGroup("G", {{"A", "A2:CLOSE;"}, {"N1", "N1:CLOSE;"}, {"B", "B2:CLOSE;"}, {"N2", "N2:CLOSE;"}}));
    vxtest::MessageBoxes boxes;
    // No leaves A alone and the import moves on to add N1. Cancel at B ends it there, so N2 is
    // never added although it clashes with nothing. The last answer is for the closing report.
    boxes.Answer(IDNO).Answer(IDCANCEL).Answer(IDOK);
    EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", nullptr), 1);
    EXPECT_EQ(Layout(), "G:A,B,N1");
    EXPECT_STREQ(Store()->FindIndex("A")->formula, "A:CLOSE;");
    EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("共导入 1 个指标。  "));
}

TEST_F(IndexExport, ImportedIndicatorsAreSystemOnesOnlyForTheAdministrator) {
    struct Files {
        const char* shared;
        const char* user;
        uint32_t flags;
    };
    const char* admin = "[Parameter]\nIndexAdmin=1\n";
    // The user's copy alone grants nothing: any user could write it.
    for (auto c : std::vector<Files>{{"", "", kIndexProtected | 1},
                                     {"", admin, kIndexProtected | 1},
                                     {admin, admin, kIndexSystem | kIndexProtected | 1}}) {
        // Without this, SYS from the round before would raise the overwrite question, for which no
        // answer is queued. The settings files are rewritten in each round for the same reason:
        // nothing may carry over.
        Store()->Clear();
        tree.WriteFile("vexa/cfg/Setting.ini", c.shared);
        tree.WriteFile("VexaUser/Setting.ini", c.user);
        WritePio(PioHeader() + PioGroup("G", {{"SYS", "X:CLOSE;", kIndexSystem | kIndexProtected | 1, "pw"}}));
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", nullptr), 1);
        CVxIndex* index = Store()->FindIndex("SYS");
        ASSERT_NE(index, nullptr);
        // Without the administrator setting only the system bit is removed. The protected bit, the
        // low bit and the password come through in all three rounds.
        EXPECT_EQ(index->flags, c.flags) << c.user;
        EXPECT_STREQ(index->password, "pw");
    }
}

TEST_F(IndexExport, ReplacingAGuardedIndicatorAsksWhatModifyingItAsks) {
    Protect(Add("G", "P", "P:CLOSE;", kIndexSystem), "pw");
    Add("G", "JZBD", "J:CLOSE;");
    std::string file = PioHeader() + PioGroup("G", {{"P", "P2:CLOSE;"}, {"JZBD", "J2:CLOSE;"}});
    uint8_t savedRights = FeatureRightBytes[2];
    // Counting rights from 1, right 20 is bit 3 of byte 2 (2 * 8 + 3 + 1 = 20), which is the 0x08
    // used further down. The byte is global, so its old value is kept for restoring at the end.
    FeatureRightBytes[2] = 0;
    {
        WritePio(file);
        ScriptedPrompt prompt;
        // "no" is wrong and makes the importer ask again; "PW" matches "pw" regardless of case.
        // The recorded prompts have no "|" part, so this prompt offers no box for reusing the
        // password.
        prompt.answers = {"no", "PW"};
        vxtest::MessageBoxes boxes;
        // In order: overwrite P, confirm changing a system indicator, overwrite JZBD, the notice
        // that the right is missing, and the closing report. Only P is replaced, hence the result
        // of 1.
        boxes.Answer(IDYES).Answer(IDYES).Answer(IDYES).Answer(IDOK).Answer(IDOK);
        EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", &prompt), 1);
        EXPECT_EQ(prompt.prompts, std::vector<std::string>(2, "请输入指标公式的密码:"));
        std::vector<VxMessageBoxRequest> asked = boxes.Asked();
        ASSERT_EQ(asked.size(), 5u);
        EXPECT_EQ(asked[1].textGbk,
                  "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ");
        EXPECT_EQ(asked[3].textGbk, "您没有使用此指标的权限。  ");
        EXPECT_STREQ(Store()->FindIndex("P")->formula, "P2:CLOSE;");
        EXPECT_STREQ(Store()->FindIndex("JZBD")->formula, "J:CLOSE;");
    }
    {
        // Declining the confirmation leaves the indicator; right 20 opens JZBD.
        FeatureRightBytes[2] = 0x08;
        // The first import replaced P with the file's plain copy, so its password, flags and
        // formula must be put back. JZBD was refused then and still has its old formula.
        CVxIndex* p = Protect(Store()->FindIndex("P"), "pw");
        p->flags |= kIndexSystem;
        p->SetFormula("P:CLOSE;");
        WritePio(file);
        // Left without answers on purpose: once the confirmation is declined, the password must
        // not be asked for, and a prompt would fail the test.
        ScriptedPrompt prompt;
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDYES).Answer(IDNO).Answer(IDYES).Answer(IDOK);
        EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", &prompt), 1);
        EXPECT_STREQ(Store()->FindIndex("P")->formula, "P:CLOSE;");
        EXPECT_STREQ(Store()->FindIndex("JZBD")->formula, "J2:CLOSE;");
    }
    FeatureRightBytes[2] = savedRights;
}

TEST_F(IndexExport, AnExportImportsBackWhole) {
    CVxIndex* a = Add("G", "A", "A:CLOSE;", 2);
    a->SetNotes("用法");
    a->AddParam(Param("N", 1, 50, 7));
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK).Answer(IDOK);
    ASSERT_EQ(ExportIndexFile(nullptr, "round.pio", {IndexExportGroupSection(Store()->FindGroup("G"))}, nullptr), 1);
    // With the store emptied, whatever is found afterwards came from the file, and A raises no
    // overwrite question.
    Store()->Clear();
    EXPECT_EQ(ImportIndexFile(nullptr, "round.pio", nullptr), 1);
    CVxIndex* back = Store()->FindIndex("A");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags, 2u);
    EXPECT_STREQ(back->notes, "用法");
    ASSERT_EQ(back->paramCount, 1u);
    EXPECT_EQ(back->params[0].value, 7);
}

// The refusal goes by name in any letter case, whether the indicator is in the store, as K is, or
// not, as with Ox. It comes in place of the overwrite question, so the three boxes are two
// refusals and the report, and N1 is still imported.
TEST_F(IndexExport, TheChartKindsAreRefusedByNameAndTheImportGoesOn) {
    Add("G", "K", "K:CLOSE;");
    WritePio(PioHeader() + PioGroup("G", {{"k", "X:OPEN;"}, {"Ox", "OX:CLOSE;"}, {"N1", "N1:CLOSE;"}}));
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    EXPECT_EQ(ImportIndexFile(nullptr, "in.pio", nullptr), 1);
    EXPECT_EQ(Layout(), "G:K,N1");
    EXPECT_STREQ(Store()->FindIndex("K")->formula, "K:CLOSE;");
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "指标 k 不可修改。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "指标 Ox 不可修改。  ");
    EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("共导入 1 个指标。  "));
}
