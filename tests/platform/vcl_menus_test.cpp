// Menus on the native menus: a popup menu returns the chosen item and runs its OnClick, a form's main menu runs
// the item of a WM_COMMAND, and radio items of one group exclude each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/menus.h"

// Builds popup and main menus on a form and checks what the native side returns, runs or stores
// for them. The identifier from GetCommand links both sides: a test picks or sends it, and the
// menu finds the matching item and runs its OnClick. The form owns each menu and item, so deleting
// it ends a test, and handles or identifiers must be used before that.
TEST(VclMenus, PopupRunsTheChosenItem) {
    auto* form = new TForm(nullptr);
    auto* popup = new TPopupMenu(form);
    std::vector<std::string> clicked;
    for (const char* caption : {"&Open", "-", "&Close"}) {
        auto* item = new TMenuItem(form);
        item->Caption = caption;
        // caption is copied because the loop variable is gone when the item is chosen; clicked is
        // a reference and must outlive the popups.
        item->OnClick = [&clicked, caption](TObject*) { clicked.push_back(caption); };
        popup->Items->Add(item);
    }
    auto* sub = new TMenuItem(form);
    sub->Caption = "More";
    auto* inner = new TMenuItem(form);
    inner->Caption = "Inner";
    inner->OnClick = [&](TObject*) { clicked.push_back("Inner"); };
    sub->Add(inner);
    popup->Items->Add(sub);
    bool popped = false;
    popup->OnPopup = [&](TObject*) { popped = true; };
    vxtest::PopupMenus menus;
    // The answers are used up in order, one for each Popup call below. Index 2 is "&Close" because
    // the separator takes index 1, and 0 means nothing was chosen, so the third call gives nullptr
    // but still counts as shown.
    menus.Choose(popup->Items->Items[2]->GetCommand()).Choose(inner->GetCommand()).Choose(0);
    EXPECT_EQ(popup->Popup(100, 100), popup->Items->Items[2]);
    EXPECT_EQ(popup->Popup(100, 100), inner);
    EXPECT_EQ(popup->Popup(100, 100), nullptr);
    EXPECT_TRUE(popped);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Close", "Inner"}));
    EXPECT_EQ(menus.Shown().size(), 3u);
    delete form;
}

TEST(VclMenus, MainMenuCommandsAndRadioGroups) {
    auto* form = new TForm(nullptr);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->Caption = "File";
    menu->Items->Add(file);
    std::vector<TMenuItem*> zones;
    for (int i = 0; i < 3; ++i) {
        auto* z = new TMenuItem(form);
        z->Caption = "Zone " + AnsiString(i);
        z->RadioItem = true;
        z->GroupIndex = 1;
        // The handler only checks its own item; unchecking the others of group 1 is left to the
        // Checked setter, which is what the test is after.
        z->OnClick = [z](TObject*) { z->Checked = true; };
        file->Add(z);
        zones.push_back(z);
    }
    form->Menu = menu;
    ASSERT_NE(menu->GetHandle(), nullptr);
    SendMessageA(form->Handle, WM_COMMAND, zones[1]->GetCommand(), 0);
    SendMessageA(form->Handle, WM_COMMAND, zones[2]->GetCommand(), 0);
    EXPECT_FALSE(zones[1]->Checked);
    EXPECT_TRUE(zones[2]->Checked);
    // A freed item leaves its parent and its command finds nothing.
    UINT gone = zones[0]->GetCommand();
    // The identifier has to be read before this line, as zones[0] dangles afterwards.
    delete zones[0];
    EXPECT_EQ(file->Count, 2);
    EXPECT_FALSE(menu->DispatchCommand(gone));
    delete form;
}

TEST(VclMenus, NativeItemsCarryRadioCheckDefaultBreakAndDisabled) {
    auto* form = new TForm(nullptr);
    auto* popup = new TPopupMenu(form);
    // Items land in call order, and the positions in the cases table rely on that order.
    auto add = [&](const char* caption) {
        auto* item = new TMenuItem(form);
        item->Caption = caption;
        popup->Items->Add(item);
        return item;
    };
    TMenuItem* radio = add("单窗口");
    radio->RadioItem = true;
    radio->Checked = true;
    add("连接行情")->Default = true;
    add("第二栏")->Break = mbBarBreak;
    add("不可用")->Enabled = false;
    TMenuItem* parent = add("周期");
    auto* child = new TMenuItem(form);
    child->Caption = "日线";
    parent->Add(child);
    parent->RadioItem = true;
    struct Case {
        int position;
        UINT type, state;
    } cases[] = {
        {0, MFT_RADIOCHECK, MFS_CHECKED}, {1, 0, MFS_DEFAULT}, {2, MFT_MENUBARBREAK, 0}, {3, 0, 0},
        {4, MFT_RADIOCHECK, 0},
    };
    HMENU h = popup->GetHandle();
    ASSERT_NE(h, nullptr);
    for (const Case& c : cases) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoA(h, static_cast<UINT>(c.position), TRUE, &info));
        EXPECT_EQ(info.fType & (MFT_RADIOCHECK | MFT_MENUBARBREAK), c.type) << c.position;
        EXPECT_EQ(info.fState & (MFS_CHECKED | MFS_DEFAULT), c.state) << c.position;
        // MFS_GRAYED covers more than one bit, so it is tested apart from the exact comparison
        // above; only position 3 was disabled.
        EXPECT_EQ((info.fState & MFS_GRAYED) != 0, c.position == 3) << c.position;
    }
    EXPECT_NE(GetSubMenu(h, 4), nullptr);
    delete form;
}
