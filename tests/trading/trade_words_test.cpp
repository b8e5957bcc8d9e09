// The trading vocabulary: offset, hedge and direction words by trading system, the order states, price texts and
// the words asked of the bound library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "trading/trade_records.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "vcl/strings.h"

namespace {

// The values double as indexes into the three-word arrays of the cases below (0, 1, 2), so their
// order must stay that of the array columns.
enum Flavour { kDefault, kForlink, kWxbxg };

// Sets the system flags for one case and clears them after.
class Vocabulary : public ::testing::Test {
  protected:
    // The flags are globals shared with the rest of the test program; without this reset a word
    // expected in the default vocabulary could come out in that of an earlier case.
    void TearDown() override { Use(kDefault, false); }
    // Both system flags are derived from one value, so a case cannot leave FORLINK and WXBXG set
    // together.
    static void Use(Flavour f, bool closeIsYesterday) {
        IsForlinkSystem = f == kForlink;
        IsWxbxgSystem = f == kWxbxg;
        CloseIsYesterday = closeIsYesterday;
    }
};

TEST_F(Vocabulary, OffsetFlagNameFollowsTheSystemAndTheCloseWord) {
    struct Case {
        char flag;
        bool yesterday;
        const char* words[3];  // default, FORLINK, WXBXG
    };
    // Flag '1' is the one whose word depends on the close flag: under FORLINK it reads 转让 when the
    // flag is off and 平昨 when it is on. '7' and the zero byte have no word of their own here and
    // fall back to the opening word, the same as '0'.
    const std::vector<Case> cases = {
        {'1', false, {"转让", "转让", "平仓"}},
        {'1', true, {"转昨", "平昨", "转昨"}},
        {'3', false, {"转今", "平今", "平今"}},
        {'4', false, {"转昨", "平昨", "转昨"}},
        {'6', true, {"转今优先", "转今优先", "转今优先"}},
        {'0', false, {"订立", "开仓", "开仓"}},
        {'7', false, {"订立", "开仓", "开仓"}},
        {'\0', false, {"订立", "开仓", "开仓"}},
    };
    for (const Case& c : cases)
        for (Flavour f : {kDefault, kForlink, kWxbxg}) {
            Use(f, c.yesterday);
            EXPECT_STREQ(OffsetFlagName(c.flag), c.words[f])
                << c.flag << " yesterday " << c.yesterday << " flavour " << f;
        }
}

TEST_F(Vocabulary, TradeSystemTermMapsWholeWordsOnly) {
    struct Case {
        const char* word;
        const char* mapped[3];
    };
    // The last two rows guard against prefix matching: 订立 with a trailing blank and 转今优先, which
    // begins with 转今, both come back unchanged in the three flavours.
    const std::vector<Case> cases = {
        {"订立", {"订立", "开仓", "开仓"}},     {"转今", {"转今", "平今", "平今"}},
        {"转昨", {"转昨", "平昨", "转昨"}},     {"转让", {"转让", "转让", "平仓"}},
        {"订立 ", {"订立 ", "订立 ", "订立 "}}, {"转今优先", {"转今优先", "转今优先", "转今优先"}},
    };
    for (const Case& c : cases)
        for (Flavour f : {kDefault, kForlink, kWxbxg}) {
            Use(f, false);
            EXPECT_STREQ(TradeSystemTerm(c.word), c.mapped[f]) << c.word << " flavour " << f;
        }
    // The term mapping does not look at the close flag, while the flag's own name does, so the two
    // functions cannot stand in for one another.
    Use(kForlink, true);
    EXPECT_STREQ(TradeSystemTerm("转让"), "转让");
    EXPECT_STREQ(OffsetFlagName('1'), "平昨") << "the flag's word and the mapped word differ under FORLINK";
}

TEST_F(Vocabulary, OffsetWordIndexComparesInItsOrder) {
    struct Case {
        const char* word;
        int index[3];
    };
    // A word is found only in the spelling of the current system: 订立 has index 0 by default and -1
    // under the other two. 转让 stays at 2 even under WXBXG, where flag '1' is worded 平仓, and 平仓 is
    // found in no flavour. Empty and null words give -1.
    const std::vector<Case> cases = {
        {"订立", {0, -1, -1}}, {"开仓", {-1, 0, 0}},   {"转今", {1, -1, -1}},   {"平今", {-1, 1, 1}},
        {"转让", {2, 2, 2}},   {"平仓", {-1, -1, -1}}, {"转今优先", {3, 3, 3}}, {"转昨", {4, -1, 4}},
        {"平昨", {-1, 4, -1}}, {"", {-1, -1, -1}},     {nullptr, {-1, -1, -1}},
    };
    for (const Case& c : cases)
        for (Flavour f : {kDefault, kForlink, kWxbxg}) {
            Use(f, false);
            EXPECT_EQ(OffsetWordIndex(c.word), c.index[f]) << (c.word ? c.word : "null") << " flavour " << f;
        }
    // Indexes 2 and 4 both lead to flag '1', so an index cannot be recovered from its flag.
    const char flags[] = {'0', '3', '1', '6', '1'};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(OffsetFlagOfWordIndex(i), flags[i]);
}

TEST_F(Vocabulary, ListColumnsKeepTheirExactBytes) {
    // The bytes are spelled out because both texts must be four bytes wide, with buy in the left
    // half and sell in the right half of the column.
    EXPECT_EQ(std::string(DirectionColumnText('0')), "\xC2\xF2\xA1\xA1") << "买 and the ideographic blank";
    EXPECT_EQ(std::string(DirectionColumnText('1')), "\xA1\xA1\xC2\xF4") << "the ideographic blank and 卖";
    EXPECT_STREQ(DirectionColumnText('2'), "");
    // The short names for '2' and '3' carry two leading blanks and the one for '1' carries none,
    // so trimming them would change the column.
    EXPECT_STREQ(HedgeFlagShortName('2'), "  套");
    EXPECT_STREQ(HedgeFlagShortName('3'), "  保");
    EXPECT_STREQ(HedgeFlagShortName('1'), "投");
    EXPECT_STREQ(HedgeFlagName('2'), "套利");
    EXPECT_STREQ(HedgeFlagName('3'), "保值");
    EXPECT_STREQ(HedgeFlagName('x'), "投机");
    // The position in the array is the flag's digit, '0' to '8'; '5' and '8' have an empty text.
    // '7' has a column text of its own here, although OffsetFlagName gives it the opening word.
    const char* columns[] = {"订立", "转让", "强转", "转今", "转昨", "", "转今优先", "指定转让", ""};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(OffsetColumnText(char('0' + i)), columns[i]) << i;
    Use(kWxbxg, false);
    EXPECT_STREQ(OffsetColumnText('0'), "开仓");
    EXPECT_STREQ(OffsetColumnText('1'), "平仓");
}

// Builds the record the status and price tests share; fields not passed in stay zero, so a result
// cannot depend on leftover stack bytes.
CVexaOrderField Order(char status, char submit, int traded) {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    o.orderStatus = status;
    o.submitStatus = submit;
    o.tradedVolume = traded;
    return o;
}

TEST_F(Vocabulary, OrderStatusTextAndCancellableOverTheWholeTable) {
    struct Case {
        char status, submit;
        int traded;
        const char* text;
        bool cancellable;
    };
    // The submit state refines the status: '4' with '4' is a refused order that cannot be
    // cancelled, but '4' with '3' is still open. For status '5' the traded volume picks the
    // wording, 3 giving the partly filled text and 0 the unfilled one. An unknown status such as
    // 'x' still counts as cancellable.
    const std::vector<Case> cases = {
        {'1', '1', 1, "部分成交，申请撤单", true},
        {'1', '2', 1, "部分成交，申请修改", true},
        {'1', '5', 1, "部分成交，拒绝撤单", true},
        {'1', '6', 1, "部分成交，拒绝修改", true},
        {'1', '3', 1, "部分成交", true},
        {'2', '4', 1, "部分成交 (NQ)", true},
        {'3', '0', 0, "正在申报", true},
        {'3', '1', 0, "未成交，申请撤单", true},
        {'3', '2', 0, "未成交，申请修改", true},
        {'3', '3', 0, "已申报，未成交", true},
        {'3', '4', 0, "未成交 (Q)", true},
        {'3', '5', 0, "未成交，拒绝撤单", true},
        {'3', '6', 0, "未成交，拒绝修改", true},
        {'3', 'z', 0, "未成交 (Q)", true},
        {'4', '4', 0, "拒绝申报", false},
        {'4', '3', 0, "未成交 (NQ)", true},
        {'0', '3', 5, "已成交", false},
        {'5', '3', 3, "部分成交，已撤单", false},
        {'5', '3', 0, "未成交，已撤单", false},
        {'a', '0', 0, "正在申报", true},
        {'p', '0', 0, "等待申报", true},
        {'x', '0', 0, "未知", true},
    };
    for (const Case& c : cases) {
        const CVexaOrderField o = Order(c.status, c.submit, c.traded);
        char text[32];
        OrderStatusText(o, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.status << c.submit;
        EXPECT_EQ(IsOrderCancellable(o), c.cancellable) << c.status << c.submit;
    }
    char small[7];
    // The fill leaves no zero byte in the buffer, so the terminator found below must have been
    // written by the call.
    memset(small, 'Z', sizeof small);
    OrderStatusText(Order('5', '3', 3), small, sizeof small);
    // Seven bytes leave six for text once the terminator is counted, which is three two-byte
    // characters.
    EXPECT_EQ(std::string(small), "部分成") << "cut to the buffer and terminated";
}

TEST_F(Vocabulary, OrderPriceTextNamesMarketAndBestPrices) {
    struct Case {
        double price;
        char type;
        const char* text;
    };
    // Type '1' reads as market price whatever the number, and a zero price does so for types '2'
    // and '3' too. Type '3' gives the best-price word only with a nonzero price; type '2' then
    // shows the number without trailing zeros.
    for (const Case& c : std::vector<Case>{{0, '2', "市价"},
                                           {71230, '1', "市价"},
                                           {0, '3', "市价"},
                                           {71230, '3', "最优价"},
                                           {71230, '2', "71230"},
                                           {3.14, '2', "3.14"}}) {
        CVexaOrderField o = Order('3', '3', 0);
        o.price = c.price;
        o.priceType = c.type;
        char text[16];
        OrderPriceText(o, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.price << c.type;
    }
}

TEST(PriceText, TrimPriceZerosCutsOnlyWhatThePriceDoesNotNeed) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Zeros go only after a decimal point, so "100" and "10" keep theirs, and the point goes too
    // when nothing follows it. A value trimmed down to zero also loses its minus sign, while
    // "-2.500" keeps it.
    for (const Case& c : std::vector<Case>{{"12.000", "12"},
                                           {"12.500", "12.5"},
                                           {"0.010", "0.01"},
                                           {"-0.000", "0"},
                                           {"3.140", "3.14"},
                                           {"100", "100"},
                                           {"1.00", "1"},
                                           {"-0.00", "0"},
                                           {"-2.500", "-2.5"},
                                           {"", ""},
                                           {"10", "10"}}) {
        char text[16];
        // The trimming works in place, so the literal is first copied into a writable buffer.
        strcpy(text, c.in);
        TrimPriceZeros(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST(PriceText, RemoveBlanksKeepsItsBufferBounded) {
    EXPECT_STREQ(RemoveBlanks("  12 34 "), "1234");
    EXPECT_STREQ(RemoveBlanks(nullptr), "");
    // Forty digits come back as the first 31, so a longer reference is cut rather than refused.
    const std::string longRef(40, '7');
    EXPECT_EQ(std::string(RemoveBlanks(longRef.c_str())), std::string(31, '7'));
}

// The bound library's short name chooses the column words; without the export they are the default ones.
TEST(SystemWords, TitlesFollowTheBoundSystem) {
    // The export is a plain function pointer, which a lambda converts to only when it captures
    // nothing; a static variable can be read without a capture.
    static const char* name = nullptr;
    struct Case {
        const char* system;
        const char* position;
        const char* available;
        const char* avgOpen;
    };
    for (const Case& c : std::vector<Case>{{nullptr, "订货量", "可转", "订货均价"},
                                           {"GNNT", "订货量", "可转", "订货均价"},
                                           {"ZHENGDA", "购货量", "可用", "订立均价"},
                                           {"FORLINK", "购货量", "可用", "订立均价"},
                                           {"WXBXG", "订货量", "可转", "订货均价"}}) {
        // Clearing the table for each row keeps the previous row's export from answering for a row
        // that is meant to have none.
        TraderApi = {};
        name = c.system;
        if (c.system)
            TraderApi.GetShortNameOfTradeSystem = [](char* out) {
                strcpy(out, name);
                return 0;
            };
        char position[16], available[16], avgOpen[16];
        PositionWord(position);
        AvailableColumnTitle(available);
        AvgOpenPriceColumnTitle(avgOpen);
        EXPECT_STREQ(position, c.position) << (c.system ? c.system : "none");
        EXPECT_STREQ(available, c.available);
        EXPECT_STREQ(avgOpen, c.avgOpen);
    }
    // The table is global, so the lambda is taken out again before other tests run.
    TraderApi = {};
}

TEST(SystemWords, CloseTodayIsAskedOfTheLibraryWithATerminatedExchange) {
    TraderApi = {};
    EXPECT_FALSE(IsCloseTodayContract("SHFE")) << "without the export no exchange keeps today's positions apart";
    // Static for the same reason as the name above: it lets a lambda without captures record what
    // the library was asked.
    static std::string asked;
    TraderApi.ProcessCloseToday = [](const char* exchange) {
        asked = exchange;
        return asked == "SHFE" ? 1 : 0;
    };
    // With its padding and the closing zero the literal is eight bytes long, the width of the
    // array tested next.
    EXPECT_TRUE(IsCloseTodayContract("SHFE\0\0\0"));
    // All eight bytes are letters and no zero follows, so the exchange must be copied and
    // terminated before the library sees it as a C string.
    const char full[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_FALSE(IsCloseTodayContract(full));
    EXPECT_EQ(asked, "ABCDEFGH") << "an exchange filling its field is read to the field's end";
    TraderApi = {};
}

TEST(SystemWords, FindOffsetItemMatchesWholeTextsCaseSensitively) {
    TStringList items;
    items.Add("订立");
    items.Add("转让");
    items.Add("Close");
    EXPECT_EQ(FindOffsetItem(&items, "转让"), 1);
    EXPECT_EQ(FindOffsetItem(&items, "close"), -1);
    // A prefix of an item is not a match; the index comes back only for the whole text.
    EXPECT_EQ(FindOffsetItem(&items, "转"), -1);
    EXPECT_EQ(FindOffsetItem(nullptr, "转让"), -1);
}

}  // namespace
