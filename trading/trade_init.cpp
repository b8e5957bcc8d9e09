// What the trading area's initialisation stages fill and the rules they read the seat's settings by.
#include "trading/trade_init.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "controls/gbk_cut.h"

namespace {

// One generator serves the whole program, seeded from the system on first use. SeedTradeRandom
// resets this same object, after which the draws repeat for the same seed.
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

// The image number, not the text or position, is what ApplyNavigationOptions knows a tree item by,
// so 9 and 10 must stay with their items.
TradePanelState::TradePanelState()
    : tree{{"交易", 0}, {"当日委托", 1}, {"当日成交", 2},   {"持仓", 3},     {"条件单", 4},
           {"查询", 5}, {"参数设置", 7}, {"帮助及说明", 8}, {"银期转帐", 9}, {"交易统计", 10}},
      navTabs{"交易", "当日委托", "当日成交", "持仓", "条件单", "查询", "参数设置", "帮助及说明", "银期转帐"},
      priceWords{"对手价", "挂单价", "最新价", "涨停价", "跌停价"},
      offsetItems{"1.订立", "2.转今", "3.转让"},
      securityTypes{"验证码", "动态密码"},
      fundsTabs{"出入金操作", "出入金查询", "出入金密码修改"},
      softKeys{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"} {}

// Undoes SimpleUIOf for modes 0 to 2 only: a 3 written by it reads back here as mode 0.
int OrderPanelModeOf(int simpleUI) {
    if (simpleUI == 0 || simpleUI == 1) return 1 - simpleUI;
    return simpleUI == 2 ? 2 : 0;
}

int SimpleUIOf(int mode) {
    return mode == 0 ? 1 : mode == 1 ? 0 : mode;
}

std::vector<std::string> SplitOffsetList(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    // Empty pieces are kept: an empty list gives one empty item, and "a,,b" gives three.
    for (;;) {
        size_t comma = list.find(',', start);
        std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // An item holds at most 9 bytes; a longer one is cut on a character's end rather than read past.
        piece.resize(gbk::CutLength(piece.data(), piece.size(), 9));
        items.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

void ApplyNavigationOptions(std::vector<TradeTreeItem>& tree, bool showTransfer, bool showStatistics) {
    bool hasTransfer = false, hasStatistics = false;
    for (const TradeTreeItem& item : tree) {
        if (item.image == 9) hasTransfer = true;
        if (item.image == 10) {
            hasStatistics = true;
            break;
        }
    }
    // Counting from the end puts the item back at its designed place whatever the user's items appended.
    auto insertBefore = [&tree](int index, TradeTreeItem item) {
        // A short tree can give a negative index: three items less 4 is -1, which becomes 0, the
        // front.
        index = std::clamp(index, 0, int(tree.size()));
        tree.insert(tree.begin() + index, std::move(item));
    };
    // Transfer goes in first and the size is read again for statistics. With both absent from n
    // items they land at n - 4 and n - 3, side by side in that order.
    if (showTransfer && !hasTransfer) insertBefore(int(tree.size()) - (hasStatistics ? 5 : 4), {"银期转帐", 9});
    if (showStatistics && !hasStatistics) insertBefore(int(tree.size()) - 4, {"交易统计", 10});
    auto eraseFirst = [&tree](int image) {
        auto it = std::find_if(tree.begin(), tree.end(), [image](const TradeTreeItem& i) { return i.image == image; });
        if (it != tree.end()) tree.erase(it);
    };
    if (!showTransfer) eraseFirst(9);
    if (!showStatistics) eraseFirst(10);
}

std::string BankTreeText(const std::string& bankName) {
    // Only the first blank splits: "1 A B" gives "A B".
    size_t blank = bankName.find(' ');
    return blank == std::string::npos ? bankName : bankName.substr(blank + 1);
}

unsigned TradeRandom() {
    // Drops the top bit of the 32-bit draw, so the result also fits a non-negative int.
    return Generator()() & 0x7FFFFFFF;
}

void SeedTradeRandom(unsigned seed) {
    Generator().seed(seed);
}

std::array<std::string, 10> ShuffleSoftKeys() {
    std::array<std::string, 10> keys;
    // Holds the keys still without a digit. If digit 0 draws r = 3 it goes on key 3, which is
    // removed; digit 1 drawing 3 then gets key 4. The divisor 10 - d always equals the number of
    // keys left, so r stays in range.
    std::vector<int> free{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int d = 0; d < 10; ++d) {
        const int r = int(TradeRandom() % unsigned(10 - d));
        keys[size_t(free[size_t(r)])] = std::string(1, char('0' + d));
        free.erase(free.begin() + r);
    }
    return keys;
}
