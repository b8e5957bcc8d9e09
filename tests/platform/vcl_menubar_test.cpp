// A form's main menu as its menu bar: the bar takes its row above the client area, a click on an item opens its
// drop-down, Alt with an item's '&' letter opens it from the focused control, and the '&' shows as an underline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "win32/wingdi.h"

namespace {

struct MenuForm {
    TForm* form = new TForm(nullptr);
    TMainMenu* menu = new TMainMenu(form);
    TEdit* edit = new TEdit(form);
    std::vector<std::string> clicked;

    TMenuItem* Add(TMenuItem* parent, const char* caption) {
        auto* item = new TMenuItem(menu);
        item->Caption = caption;
        item->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
        parent->Add(item);
        return item;
    }
    MenuForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(50, 50, 300, 200);
        form->ClientHeight = 200;
        edit->SetBounds(10, 10, 100, 22);
        edit->Parent = form;
        TMenuItem* group = Add(menu->Items, "分组管理(&G)");
        Add(group, "新建分组(&C)");
        TMenuItem* io = Add(menu->Items, "导入导出(&P)");
        Add(io, "导入(&I)");
        form->Menu = menu;
        form->Show();
        edit->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return edit->Focused(); }));
    }
    ~MenuForm() { delete form; }
    HMENU Bar() const { return GetMenu(form->Handle); }
    // The bar lies above the client area: client y from -bar height to -1.
    int BarHeight() const {
        POINT client{0, 0};
        ClientToScreen(form->Handle, &client);
        RECT window;
        GetWindowRect(form->Handle, &window);
        return client.y - window.top;
    }
};

}  // namespace

TEST(MenuBar, TheBarTakesARowAboveTheClientAreaAndTheFormKeepsItsClientSize) {
    MenuForm f;
    ASSERT_EQ(f.Bar(), f.menu->GetHandle());
    EXPECT_EQ(f.BarHeight(), GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(f.form->ClientHeight, 200);
    f.form->Menu = nullptr;
    EXPECT_EQ(GetMenu(f.form->Handle), nullptr);
    EXPECT_EQ(f.BarHeight(), 0);
    EXPECT_EQ(f.form->ClientHeight, 200);
}

TEST(MenuBar, AClickOnAnItemOpensItsDropDown) {
    MenuForm f;
    vxtest::PopupMenus menus;
    TMenuItem* create = f.menu->Items->Items[0]->Items[0];
    menus.Choose(create->GetCommand());
    vxtest::Click(f.form->Handle, 8, -f.BarHeight() / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.clicked.empty(); }));
    EXPECT_EQ(f.clicked, std::vector<std::string>{"新建分组(&C)"});
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown()[0].menu, GetSubMenu(f.Bar(), 0));
    EXPECT_EQ(menus.Shown()[0].owner, f.form->Handle);
}

TEST(MenuBar, AltWithAnItemsLetterOpensItFromTheFocusedControl) {
    MenuForm f;
    vxtest::PopupMenus menus;
    TMenuItem* import = f.menu->Items->Items[1]->Items[0];
    menus.Choose(import->GetCommand());
    vxtest::PressKey(f.edit->Handle, 'P', "p", 0, true);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.clicked.empty(); }));
    EXPECT_EQ(f.clicked, std::vector<std::string>{"导入(&I)"});
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown()[0].menu, GetSubMenu(f.Bar(), 1));
    // A letter no item has opens nothing (an unexpected menu would fail the test) and types nothing.
    vxtest::PressKey(f.edit->Handle, 'Z', "z", 0, true);
    vxtest::Drain(f.edit->Handle);
    EXPECT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(f.edit->Text, "");
}

TEST(MenuBar, TheAmpersandShowsAsAnUnderlineUnderItsLetter) {
    MenuForm f;
    int bar = f.BarHeight();
    auto grabBar = [&] {
        vxtest::Drain(f.form->Handle);
        auto image = vxtest::GrabWindow(f.form->Handle);
        std::vector<COLORREF> rows(image.pixels.begin(), image.pixels.begin() + static_cast<size_t>(image.width) * bar);
        return std::make_pair(image.width, rows);
    };
    auto [width, marked] = grabBar();
    f.menu->Items->Items[0]->Caption = "分组管理(G)";  // the same width of text, no mnemonic
    f.menu->Items->Items[1]->Caption = "导入导出(P)";
    ASSERT_EQ(GetMenu(f.form->Handle), f.menu->GetHandle());  // the bar follows the rebuilt menu
    auto [width2, plain] = grabBar();
    ASSERT_EQ(width, width2);
    // Only short runs on one or two rows differ: the underlines, with no '&' drawn.
    std::vector<int> rowsDiffering;
    int differing = 0;
    for (int y = 0; y < bar; ++y) {
        bool any = false;
        for (int x = 0; x < width; ++x)
            if (marked[static_cast<size_t>(y) * width + x] != plain[static_cast<size_t>(y) * width + x]) {
                any = true;
                ++differing;
            }
        if (any) rowsDiffering.push_back(y);
    }
    EXPECT_GE(differing, 8);
    EXPECT_LE(rowsDiffering.size(), 2u);
}
