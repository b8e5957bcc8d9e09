// Menus on the native menus: a popup menu returns the chosen item and runs its OnClick, a form's main menu runs
// the item of a WM_COMMAND, and radio items of one group exclude each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/menus.h"

TEST(VclMenus, PopupRunsTheChosenItem) {
    auto* form = new TForm(nullptr);
    auto* popup = new TPopupMenu(form);
    std::vector<std::string> clicked;
    for (const char* caption : {"&Open", "-", "&Close"}) {
        auto* item = new TMenuItem(form);
        item->Caption = caption;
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
    delete zones[0];
    EXPECT_EQ(file->Count, 2);
    EXPECT_FALSE(menu->DispatchCommand(gone));
    delete form;
}
