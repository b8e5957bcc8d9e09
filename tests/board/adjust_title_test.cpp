// The column layout dialog driven as the user drives it: clicks in the lists and on the buttons, typing into the
// width, fixed-count and name fields; what reaches the shared tables on OK and what does not otherwise.
#include "board/adjust_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "core/int_list.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tab_control.h"
#include "core/config_manager.h"
#include "views/quote_fields.h"
#include "testing/harness.h"
#include "win32/layer.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;

class ColumnLayoutDialog : public BoardTables {
  protected:
    ColumnLayoutDialog() { LoadTableDefs(nullptr); }
    ~ColumnLayoutDialog() override { delete dialog; }
    TAdjTitle* Open(int table, int mode = 0, QuoteTableDefsBlock* defs = nullptr) {
        dialog = new TAdjTitle(nullptr);
        dialog->Setup(table, mode, defs);
        dialog->Show();
        return dialog;
    }
    // Scrolls the item into view as the user would, then clicks it.
    static void ClickItem(TXPListBox* list, int index, UINT keys = 0) {
        if (index < list->TopIndex || index >= list->TopIndex + 300 / 16) list->TopIndex = index;
        const TRect r = list->ItemRect(index);
        Click(list->GetHandle(), r.left + 20, (r.top + r.bottom) / 2, 1, keys);
        ASSERT_TRUE(PumpUntil([&] { return list->Selected[index]; }));
    }
    // Clicks the button and waits until its click has been handled (input reaches it through the queue).
    static void Press(TButton* button) {
        const TNotifyEvent handler = button->OnClick;
        bool clicked = false;
        button->OnClick = [&](TObject* sender) {
            if (handler) handler(sender);
            clicked = true;
        };
        Click(button->GetHandle(), button->Width / 2, button->Height / 2);
        const bool handled = PumpUntil([&] { return clicked; });
        button->OnClick = handler;
        ASSERT_TRUE(handled) << "the click never reached the button";
    }
    // Focuses the edit by a click, selects its text and types over it (an emptied width field would show 9 at
    // once).
    void Type(TXPEdit* edit, const std::string& text) {
        Click(edit->GetHandle(), 3, 3);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->GetHandle(); }));
        SendMessageA(edit->GetHandle(), EM_SETSEL, 0, -1);
        // Every character typed changes the text once (a field that then puts a limit back changes it again), so
        // each one is waited for until the edit has reported its change.
        const TNotifyEvent handler = edit->OnChange;
        int changes = 0;
        bool reported = true;
        edit->OnChange = [&](TObject* sender) {
            if (handler) handler(sender);
            ++changes;
        };
        for (size_t i = 0; i < text.size();) {
            const int before = changes;
            if (static_cast<unsigned char>(text[i]) >= 0x80) {
                CommitText(edit->GetHandle(), text.substr(i, 2));
                i += 2;
            } else {
                const char c = text[i++];
                PressKey(edit->GetHandle(), c >= 'a' && c <= 'z' ? c - 32 : c, std::string(1, c));
            }
            if (!(reported = PumpUntil([&] { return changes > before; }))) break;
        }
        edit->OnChange = handler;
        ASSERT_TRUE(reported) << "the edit never reported typing " << text;
    }
    static std::vector<std::string> Items(TXPListBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items->Count; ++i) out.push_back(AnsiString(list->Items->Strings[i]).c_str());
        return out;
    }
    const ColumnLayout& Layout() const { return dialog->layouts[dialog->current]; }

    TAdjTitle* dialog = nullptr;
};

TEST_F(ColumnLayoutDialog, AWidthIsClampedOrFallsBackToNine) {
    struct Case {
        const char* typed;
        const char* shown;
        int width;
    } cases[] = {{"0", "1", 1}, {"35", "20", 20}, {"12", "12", 12}};
    for (const Case& c : cases) {
        delete dialog;
        Open(0);
        ClickItem(dialog->ListBox1, 2);
        Type(dialog->Edit1, c.typed);
        EXPECT_EQ(std::string(AnsiString(dialog->Edit1->Text).c_str()), c.shown) << c.typed;
        EXPECT_EQ(Layout().widths[2], c.width) << c.typed;
        EXPECT_EQ(Layout().widths[1], 8) << "only the selected column";
    }
    // Text that is no number (the up-down's edit takes no letters from the keyboard; a paste brings them).
    // A number with a tail is no number either: read whole, not up to the first letter.
    for (const char* pasted : {"12x", "ab", "-"}) {
        SendMessageA(dialog->Edit1->GetHandle(), WM_SETTEXT, 0, LPARAM(pasted));
        EXPECT_EQ(std::string(AnsiString(dialog->Edit1->Text).c_str()), "9") << pasted;
        EXPECT_EQ(Layout().widths[2], 9) << pasted;
    }
    Type(dialog->Edit2, "9");
    EXPECT_EQ(Layout().fixed, 5);
}

TEST_F(ColumnLayoutDialog, AddRemoveAndMoveARun) {
    Open(0);
    // The available list starts at the first id not shown: 14 (强弱).
    ClickItem(dialog->ListBox2, 0);
    const int firstAvailable = 14;
    Press(dialog->Button3);
    EXPECT_EQ(Layout().count, 17);
    EXPECT_EQ(Layout().ids[16], firstAvailable);
    EXPECT_EQ(Layout().widths[16], 8);
    EXPECT_EQ(dialog->ListBox1->ItemIndex, 16);

    // Removing 序 (id 0) puts it at the end of the available list, not in id order.
    ClickItem(dialog->ListBox1, 0);
    Press(dialog->Button4);
    EXPECT_EQ(Layout().count, 16);
    EXPECT_EQ(Layout().ids[0], 9);
    EXPECT_EQ(Layout().ids[16], -1);
    EXPECT_EQ(Items(dialog->ListBox2).back(), QuoteColumnTitles[0]);

    // A run from the first item stays; a run below moves up by one.
    ClickItem(dialog->ListBox1, 0);
    ClickItem(dialog->ListBox1, 1, MK_SHIFT);
    Press(dialog->Button7);
    EXPECT_EQ(Layout().ids[0], 9);
    EXPECT_EQ(Layout().ids[1], 1);
    ClickItem(dialog->ListBox1, 2);
    ClickItem(dialog->ListBox1, 3, MK_SHIFT);
    Press(dialog->Button7);
    EXPECT_EQ((std::vector<int>(Layout().ids, Layout().ids + 4)), (std::vector<int>{9, 3, 6, 1}));
    Press(dialog->Button8);
    EXPECT_EQ((std::vector<int>(Layout().ids, Layout().ids + 4)), (std::vector<int>{9, 1, 3, 6}));
}

TEST_F(ColumnLayoutDialog, The129thColumnOnlyBeeps) {
    QuoteTableDefs->count[0] = 128;
    for (int j = 0; j < 128; ++j) QuoteTableDefs->id[0][j] = j % 80, QuoteTableDefs->width[0][j] = 8;
    Open(0);
    const int beeps = VxMessageBeepCount();
    ClickItem(dialog->ListBox2, 0);
    Press(dialog->Button3);
    EXPECT_EQ(VxMessageBeepCount(), beeps + 1);
    EXPECT_EQ(Layout().count, 128);
}

TEST_F(ColumnLayoutDialog, LayoutSevenShowsTheSpotTitles) {
    QuoteTableDefs->count[7] = 3;
    QuoteTableDefs->id[7][0] = 2, QuoteTableDefs->id[7][1] = 6, QuoteTableDefs->id[7][2] = 24;
    Open(7);
    EXPECT_EQ(Items(dialog->ListBox1), (std::vector<std::string>{"前均", "现价", "现量"}));
    const std::vector<std::string> available = Items(dialog->ListBox2);
    for (const char* title : {"均价", "订货差", "订货量"})
        EXPECT_NE(std::find(available.begin(), available.end(), title), available.end()) << title;
}

TEST_F(ColumnLayoutDialog, RestoreThenCancelChangesNothingOkWritesBack) {
    Cfg("Setting.ini", "[TableDef1]\nName=行情\nCount=3\nId=0,9,1\nColWidth=4,6,8\n");
    QuoteTableDefs->count[0] = 5;
    Open(0);
    EXPECT_EQ(std::string(AnsiString(dialog->XPTabControl1->Tabs->Strings[0]).c_str()), "行情");
    Press(dialog->XPButton5);
    EXPECT_EQ(Layout().count, 3);
    EXPECT_EQ(Layout().widths[0], 4);
    Press(dialog->Button2);
    EXPECT_EQ(dialog->ModalResult, mrCancel);
    EXPECT_EQ(QuoteTableDefs->count[0], 5);

    delete dialog;
    dialog = nullptr;
    Open(0);
    Press(dialog->XPButton5);
    Type(dialog->Edit4, "我的");
    Press(dialog->Button5);
    EXPECT_EQ(dialog->ModalResult, mrOk);
    EXPECT_EQ(QuoteTableDefs->count[0], 3);
    EXPECT_EQ(JoinIntList(QuoteTableDefs->width[0], 3), "4,6,8");
    EXPECT_EQ(ConfigureMgr::Instance()->GetString(CFG_SETTING_TABLES, "TableDef1", "Name", ""), "我的");
}

// Every table the program ships carries a name of its own, shown on its tab.
TEST_F(ColumnLayoutDialog, EveryShippedTableShowsItsOwnName) {
    std::ifstream in(ProjectRoot() + "/dist/cfg/Setting.ini", std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    Cfg("Setting.ini", shipped.str());
    Open(0);
    ASSERT_EQ(dialog->XPTabControl1->Tabs->Count, kQuoteTables);
    std::set<std::string> names;
    for (int t = 0; t < kQuoteTables; ++t) {
        const std::string name = AnsiString(dialog->XPTabControl1->Tabs->Strings[t]).c_str();
        EXPECT_NE(name, "未命名") << t;
        EXPECT_FALSE(name.empty()) << t;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), size_t(kQuoteTables));
}

TEST_F(ColumnLayoutDialog, TheOptionBoardModeHasOneTabAndNoName) {
    QuoteTableDefsBlock options;
    memset(&options, 0xFF, sizeof options);
    options.count[0] = 2;
    options.id[0][0] = 6, options.id[0][1] = 59;
    options.fixed[0] = 0;
    Open(3, 1, &options);
    EXPECT_EQ(dialog->XPTabControl1->Tabs->Count, 1);
    EXPECT_FALSE(dialog->Edit4->Visible);
    const std::vector<std::string> available = Items(dialog->ListBox2);
    EXPECT_EQ(std::find(available.begin(), available.end(), QuoteColumnTitles[14]), available.end())
        << "only the T-board's columns are offered";
    Press(dialog->Button5);
    EXPECT_EQ(options.count[0], 2);
}

}  // namespace
