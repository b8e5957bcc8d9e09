/*
 * Checks the in-memory record of one indicator: the limits and lookups of its parameters,
 * reference lines and variables, the values and colours of a variable, copying a definition,
 * freeing a chain, and searching for referenced contracts. The records are built by hand with the
 * Add methods, and the small helpers supply parameters, expressions and nodes that count their own
 * destruction. Variables and drawings handed to a record belong to it from then on, so the tests
 * do not delete them. Two pieces of global state are touched, the colour table and the destruction
 * counter, and the tests that use them restore or reset them.
 */
#include "formula/index_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "formula/index_expression.h"

namespace {

// The struct is zeroed first and the copy stops one byte short of the field, so the name stays
// terminated whatever its length. The current value starts out equal to the default.
CVxIndexParam Param(const char* name, double value = 1) {
    CVxIndexParam p{};
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.minimum = 0;
    p.maximum = 100;
    p.defaultValue = value;
    p.spare = 1;
    p.value = value;
    return p;
}

// The caller hands the result to a variable or other owner. The middle argument of STKPTR, the
// variety, is 0 here.
CVxIndexExpression* ReferenceTo(uint8_t market, uint16_t instrument) {
    auto* e = new CVxIndexExpression;
    auto* ref = new CVxIndexRefother;
    ref->stock = STKPTR(market, 0, instrument);
    e->AddReference(ref);
    return e;
}

// Shared by the whole program, so a test sets it to 0 before counting. Each counted record holds
// exactly one counting node, which makes the number equal to the records destroyed.
int destroyedIndexes = 0;
// An indicator whose one line calls a node that counts its own destruction.
struct CountedCall : CVxIndexExpressionFunction {
    ~CountedCall() override { ++destroyedIndexes; }
};
// The node hangs below record, variable and expression, so the counter moves only when each of
// these levels frees what it owns.
CVxIndex* CountedIndex() {
    auto* index = new CVxIndex;
    auto* v = new CVxIndexVariable;
    v->expression = new CVxIndexExpression;
    v->expression->AddFunction(new CountedCall);
    index->AddVariable(v);
    return index;
}

}  // namespace

TEST(IndexRecord, ANewRecordIsEmpty) {
    CVxIndex index;
    EXPECT_EQ(index.GetParam(0), nullptr);
    EXPECT_EQ(index.GetRefLine(0), nullptr);
    EXPECT_EQ(index.GetVariable(0), nullptr);
    // Position -1 asks for the current variable, which a new record does not have.
    EXPECT_EQ(index.GetVariable(-1), nullptr);
    EXPECT_EQ(index.name[0], 0);
    EXPECT_EQ(index.formula, nullptr);
    EXPECT_EQ(index.RestoreRefLine(nullptr), 0);
}

TEST(IndexRecord, SixteenParametersWithDistinctNames) {
    CVxIndex index;
    // Fills positions 0 to 15, so that the seventeenth parameter, P16, is refused for lack of room
    // and not for its name.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(index.AddParam(Param(("P" + std::to_string(i)).c_str())));
    EXPECT_FALSE(index.AddParam(Param("P16")));
    EXPECT_EQ(index.paramCount, 16u);

    CVxIndex other;
    ASSERT_TRUE(other.AddParam(Param("Days", 5)));
    // Names that differ only in letter case count as the same name, so this is refused although
    // there is plenty of room.
    EXPECT_FALSE(other.AddParam(Param("DAYS", 6)));
    EXPECT_EQ(other.FindParam("dAyS"), 0);
    EXPECT_EQ(other.FindParam("DAYSX"), -1);
    // With a length given, only that many characters are compared: the first four of DAYS+1 match
    // Days. This lets a name be looked up in the middle of a formula.
    EXPECT_EQ(other.FindParam("DAYS+1", 4), 0);
    // The whole stored name has to match, so a three-letter prefix of Days finds nothing.
    EXPECT_EQ(other.FindParam("DAY", 3), -1);
    EXPECT_EQ(other.FindParam(std::string(32, 'A').c_str(), 32), -1);
    other.SetParam(0, Param("Days", 9));
    EXPECT_EQ(other.GetParam(0)->value, 9);
    // Position 1 is past the last parameter, so the call changes nothing and does not append.
    other.SetParam(1, Param("X", 9));
    EXPECT_EQ(other.paramCount, 1u);
}

TEST(IndexRecord, ReferenceLinesAreUniqueByValue) {
    CVxIndex index;
    EXPECT_TRUE(index.AddRefLine(100, 0));
    // Adding a value that is already there reports success but adds no line, and the first line
    // keeps its 0 decimals.
    EXPECT_TRUE(index.AddRefLine(100, 2));
    EXPECT_EQ(index.refLineCount, 1u);
    EXPECT_EQ(index.GetRefLine(0)->decimals, 0u);
    // Together with 100 these fifteen values make sixteen lines, the limit.
    for (int i = 1; i < 16; ++i) ASSERT_TRUE(index.AddRefLine(i, 0));
    EXPECT_FALSE(index.AddRefLine(-5, 0));
    // The value 100 is still accepted in the full record because it needs no new line, while the
    // new value -5 was refused.
    EXPECT_TRUE(index.AddRefLine(100, 1));
    EXPECT_EQ(index.refLineCount, 16u);
}

TEST(IndexRecord, VariablesByPositionAndName) {
    CVxIndex index;
    for (const char* name : {"MA5", "DIF", "中文"}) {
        auto* v = new CVxIndexVariable;
        // The length counts bytes, not characters, which matters for the Chinese name.
        CVxIndexVariable::SetName(v, name, static_cast<int>(std::strlen(name)));
        index.AddVariable(v);
    }
    EXPECT_EQ(index.FindVariable("dif"), 1);
    EXPECT_EQ(index.FindVariable("中文"), 2);
    // The length of 3 leaves the comma out of the comparison.
    EXPECT_EQ(index.FindVariable("DIF,", 3), 1);
    EXPECT_EQ(index.FindVariable("ABCDEFGHIJKLMNOP", 16), -1);
    EXPECT_STREQ(index.GetVariable(2)->name, "中文");
    EXPECT_EQ(index.GetVariable(3), nullptr);
    // The current variable is only pointed to here; the record already owns it through its list.
    index.currentVariable = index.GetVariable(1);
    EXPECT_EQ(index.GetVariable(-1), index.GetVariable(1));
}

TEST(IndexRecord, SeriesValuesOnlyForDoubleKinds) {
    CVxIndexVariable line;
    // Room for four doubles, so positions 0 to 3 are valid.
    line.series = GuardedAlloc(4 * sizeof(double));
    line.SetValue(2, 1.5);
    EXPECT_EQ(line.GetValue(2), 1.5);
    line.SetValue(1000, 1.5);  // beyond the buffer: nothing happens
    EXPECT_EQ(line.GetValue(1000), 0);
    for (int kind : {4, 5, 6, 7, 12}) {
        CVxIndexVariable v;
        v.lineKind = static_cast<uint8_t>(kind);
        // 96 bytes would hold twelve doubles, so position 0 lies inside the buffer and only the
        // line kind can make the access fail.
        v.series = GuardedAlloc(96);
        v.SetValue(0, 7.0);
        EXPECT_EQ(v.GetValue(0), 0) << int(kind);
        EXPECT_EQ(static_cast<const unsigned char*>(v.series)[0], 0) << int(kind);
    }
}

TEST(IndexRecord, SchemeColoursKeepTheSchemeIndex) {
    CVxIndexVariable black;
    // A colour of 0 given directly is real black. The same 0 together with the scheme flag below
    // is slot 0 of the colour table, which is the background.
    black.flags = kVariableColourGiven;
    black.colour = 0;
    EXPECT_FALSE(black.IsBackgroundColored());
    CVxIndexVariable background;
    background.flags = kVariableColourGiven | kVariableSchemeColour;
    background.colour = 0;
    EXPECT_TRUE(background.IsBackgroundColored());
    CVxIndexVariable up;
    up.flags = kVariableSchemeColour;
    up.colour = 20;
    // The colour table is global, so slot 20 is saved here and put back before the test goes on.
    const int32_t saved = ColorScheme.colors[20];
    ColorScheme.colors[20] = 0x0000FF;
    EXPECT_EQ(up.PaintColour(), 0x0000FFu);
    // The slot is looked up again at each call, so a changed scheme shows without touching the
    // variable.
    ColorScheme.colors[20] = 0x00FF00;
    EXPECT_EQ(up.PaintColour(), 0x00FF00u);
    ColorScheme.colors[20] = saved;
    // 1000 is taken as a slot number too, and the result is colour 0.
    up.colour = 1000;
    EXPECT_EQ(up.PaintColour(), 0u);
}

TEST(IndexRecord, NotesAndDefinitionCopies) {
    CVxIndex source;
    std::strcpy(source.name, "MACD");
    std::strcpy(source.password, "pw");
    source.flags = 0x401;
    ASSERT_TRUE(source.AddParam(Param("SHORT", 12)));
    source.SetNotes("用法说明");
    source.SetFormula("DIF:EMA(CLOSE,SHORT);");
    ASSERT_NE(source.notes, nullptr);
    // Even four characters of notes get a buffer of at least 4096 bytes.
    EXPECT_GE(GuardedSize(source.notes), 4096u);
    // The reference line and the error belong to the source alone. The checks below expect neither
    // in the target, and the target's own earlier error is gone as well.
    source.AddRefLine(0, 0);
    source.SetError("x", 3, 4);

    CVxIndex target;
    target.SetError("old", 1, 2);
    // The target comes first and the source second.
    CVxIndex::CopyDefinition(&target, &source);
    EXPECT_STREQ(target.name, "MACD");
    EXPECT_STREQ(target.password, "pw");
    EXPECT_EQ(target.flags, 0x401u);
    EXPECT_EQ(target.paramCount, 1u);
    EXPECT_STREQ(target.notes, "用法说明");
    EXPECT_STREQ(target.formula, "DIF:EMA(CLOSE,SHORT);");
    EXPECT_EQ(target.refLineCount, 0u);
    char error[64];
    // Starting at -1 shows that the 0 below was written by GetError.
    int32_t pos = -1, len = -1;
    target.GetError(error, &pos, &len);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(pos, 0);

    // Empty notes leave notes as they are; a clear empties them but keeps the buffers.
    target.SetNotes("");
    EXPECT_STREQ(target.notes, "用法说明");
    // Comparing the pointer, not just the text, proves that Clear kept the same buffer.
    char* buffer = target.notes;
    target.Clear();
    EXPECT_EQ(target.notes, buffer);
    EXPECT_STREQ(target.notes, "");
    target.SetNotes(nullptr);
    EXPECT_STREQ(target.notes, "");

    // This record never had a formula, so its pointer is null, yet the target ends up with an
    // empty string and not with null.
    CVxIndex empty;
    CVxIndex::CopyDefinition(&target, &empty);
    EXPECT_STREQ(target.formula, "");
    // Longer than the 4096 bytes asked for above, so the text must come through whole in a larger
    // buffer.
    std::string longText(5000, 'A');
    target.SetNotes(longText.c_str());
    EXPECT_EQ(std::strlen(target.notes), 5000u);
}

TEST(IndexRecord, DestroyingAHeadFreesTheChainAfterIt) {
    destroyedIndexes = 0;
    CVxIndex* head = CountedIndex();
    CVxIndex* middle = CountedIndex();
    CVxIndex* tail = CountedIndex();
    head->next = middle;
    middle->next = tail;
    // Frees middle and tail, hence the count of 2. The record before it is not told.
    delete middle;
    EXPECT_EQ(destroyedIndexes, 2);
    // The pointer still names the freed middle record. Without this line the next delete would
    // free it a second time.
    head->next = nullptr;
    delete head;
    EXPECT_EQ(destroyedIndexes, 3);
}

TEST(IndexRecord, ReferencesContractLooksIntoArgumentsAndChains) {
    CVxIndex index;
    auto* v = new CVxIndexVariable;
    v->expression = ReferenceTo(1, 4);
    v->expression->AddReference(new CVxIndexRefother);
    // The variety is 3 here and 0 in the search below, which still matches on market 1 and
    // instrument 9.
    v->expression->GetReference(1)->stock = STKPTR(1, 3, 9);
    index.AddVariable(v);
    EXPECT_TRUE(index.ReferencesContract(STKPTR(1, 0, 9), false));  // second reference, variety not compared
    // Instrument 9 is referenced, but in market 1, so the market is compared too.
    EXPECT_FALSE(index.ReferencesContract(STKPTR(2, 0, 9), false));

    // MA of another contract's close: the reference lies in the call's argument.
    auto* draw = new CVxIndexDraw;
    draw->args[2] = new CVxIndexExpression;
    auto* call = new CVxIndexExpressionFunction;
    call->SetName("MA", 2);
    auto* arg = new CVxIndexFunctionParam;
    arg->AddReference(new CVxIndexRefother);
    arg->references->stock = STKPTR(3, 0, 7);
    call->AddArgument(arg);
    draw->args[2]->AddFunction(call);
    index.AddDraw(draw);
    EXPECT_TRUE(index.ReferencesContract(STKPTR(3, 0, 7), false));

    auto* chained = new CVxIndex;
    auto* cv = new CVxIndexVariable;
    cv->expression = ReferenceTo(5, 5);
    chained->AddVariable(cv);
    // The destructor of index frees the records after it, so the chained one has to come from new.
    index.next = chained;
    // The last argument decides whether the records after this one are searched as well.
    EXPECT_FALSE(index.ReferencesContract(STKPTR(5, 0, 5), false));
    EXPECT_TRUE(index.ReferencesContract(STKPTR(5, 0, 5), true));
}
