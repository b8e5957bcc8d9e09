// The trading area's two initialisation stages. Stage 0 returns the area to its state before any login and prepares
// the login page from the seat's and the user's settings and the bound broker library; stage 1 runs once per login
// and reads the account's settings, empties the stores and resets the order panels. The stages fill TradePanelState,
// which the frame shows in its controls; the lists of the navigation, the tabs and the price words persist between
// runs, as the controls that show them do.
#pragma once

#include <array>
#include <string>
#include <vector>

class TradeArea;

struct TradeTreeItem {
    std::string text;
    int image = -1;
    bool operator==(const TradeTreeItem&) const = default;
};

// One list column's width: list 1 the order list XPListView1, 2 the trade list XPListView2, 3 the position list
// XPListView3.
struct TradeColumnWidth {
    int list, column, width;
    bool operator==(const TradeColumnWidth&) const = default;
};

struct TradePanelState {
    TradePanelState();

    // Kept between stage-0 runs (the controls keep them).
    std::vector<TradeTreeItem> tree;         // XPTreeView1's top-level items
    std::vector<std::string> navTabs;        // XPTabControl1
    std::vector<std::string> queryTabs;      // XPTabControl2
    std::vector<std::string> priceWords;     // XPListBox1012
    std::vector<std::string> offsetItems;    // ComboBox1002
    std::vector<std::string> securityTypes;  // XPComboBoxSecurityType
    std::vector<std::string> fundsTabs;      // XPTabControl6
    bool userTreeItemsLoaded = false;        // the user's tree items and query tabs are appended once
    std::array<std::string, 10> softKeys;    // captions of XPButton7 … XPButton16

    // Set by each stage-0 run.
    bool seatsShown = false;  // LabelSeats and XPComboBoxSeats
    std::vector<std::string> seats;
    int seatIndex = -1;                   // the selected item of the seat box
    bool libraryBound = false;            // false: the run stopped after the seats
    std::vector<std::string> priceTypes;  // ComboBox1005
    int priceWordsHeight = 0;             // 40 once the limit prices are left out, else as designed (0)
    int offsetDropDownCount = 0;          // 0: as designed
    bool maxVolumeButtons = true;         // XPButton1026, XPButton39
    std::vector<TradeColumnWidth> columnWidths;
    bool positionGrouping = true;            // XPRadioButton1, XPRadioButton2 shown
    std::vector<std::string> passwordKinds;  // XPComboBox2
    std::vector<std::string> servers;        // XPListBox1
    int serverIndex = -1;
    int queryIntervalMs = 10000;
    bool openAccountShown = false;      // XPButton28
    std::string disclaimer;             // Label27's caption when set
    int securityType = 0;               // the selected item of XPComboBoxSecurityType
    bool verifyShown = true;            // PanelVerify: with item 0 only
    bool saveAccount = true;            // XPCheckBox1
    std::vector<std::string> accounts;  // XPComboBox1's items, the first selected
    std::string bankHint;               // Label18
    bool cfmmcShown = false;            // XPButtonCFMMC
};

// What stage 1 leaves in the order panels (the rest of its resets are fixed and the frame makes them).
struct TradeStage1View {
    std::string priceText;         // XPEdit1002 and XPEdit2
    int orderListTag = 10;         // XPListView1's Tag
    bool cancellableOnly = false;  // "可撤" checked, else "全部"
    bool allShown = true;          // "全部" (XPPushRadioButton4)
    bool oneKeyOrder = false;      // "一键下单" (XPCheckBoxF5) checked
    bool arbitrageShown = false;   // "套利" (XPPushRadioButton2)
    int offsetItem = -1;           // ComboBox1002's item of the open word
};

// SimpleUI of the seat's file as an order-panel mode: 0 → 1, 1 → 0, 2 → 2, anything else → 0.
int OrderPanelModeOf(int simpleUI);
// The mode as SimpleUI is written back: "1" mode 0, "0" mode 1, "2", "3".
int SimpleUIOf(int mode);

// "订立,转让" style lists: split at every ","; each piece cut to 9 bytes at a character's end.
std::vector<std::string> SplitOffsetList(const std::string& list);
// The whole tree's order after the seat's ShowTransfer/ShowStatistics (items found by their images 9 and 10).
void ApplyNavigationOptions(std::vector<TradeTreeItem>& tree, bool showTransfer, bool showStatistics);
// The tree item text of a bank name: after its first blank, the whole name when it has none.
std::string BankTreeText(const std::string& bankName);
// The random source of the verification code and the soft keyboard (a test seeds it).
unsigned TradeRandom();
void SeedTradeRandom(unsigned seed);
// The ten digit keys' captions: every digit on exactly one key.
std::array<std::string, 10> ShuffleSoftKeys();
