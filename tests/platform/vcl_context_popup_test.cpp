// A control's context-menu request, by the right button's release or the context-menu key: OnContextPopup first,
// with the point in the control's client coordinates ((-1, -1) from the keys), then the control's popup menu, then
// the parent; a control without a window is found under the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "vcl/panel.h"

namespace {

struct Popup {
    std::string who;
    TPoint at;
};

// A form with a windowed panel holding a paint box, each with a popup menu of its own.
struct ContextForm {
    TForm* form = new TForm(nullptr);
    TPanel* panel = new TPanel(form);
    TPaintBox* box = new TPaintBox(form);
    TPopupMenu* panelMenu = new TPopupMenu(form);
    TPopupMenu* boxMenu = new TPopupMenu(form);
    std::vector<Popup> raised;

    ContextForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(40, 30, 300, 200);
        panel->SetBounds(20, 10, 200, 150);
        panel->Parent = form;
        box->SetBounds(50, 40, 60, 50);
        box->Parent = panel;
        for (TPopupMenu* menu : {panelMenu, boxMenu}) {
            auto* item = new TMenuItem(form);
            item->Caption = "Item";
            menu->Items->Add(item);
        }
        panel->PopupMenu = panelMenu;
        box->PopupMenu = boxMenu;
        form->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(panel->Handle) != FALSE; }));
    }
    ~ContextForm() { delete form; }
    // Records the request and handles it or not.
    TContextPopupEvent Record(const char* who, bool handle) {
        return [this, who, handle](TObject*, TPoint at, bool& handled) {
            raised.push_back({who, at});
            handled = handle;
        };
    }
    TPoint Screen(TControl* c, int x, int y) const {
        POINT p{x + c->Left, y + c->Top};
        HWND parent = c == panel ? form->Handle : panel->Handle;
        ClientToScreen(parent, &p);
        return p;
    }
};

}  // namespace

TEST(VclContextPopup, RightButtonReleaseRaisesTheEventBeforeTheMenuAndHandledKeepsTheMenuShut) {
    struct Case {
        const char* name;
        bool onBox;          // right click on the paint box, else on the panel beside it
        bool boxHandler;     // the box has a handler (which does not handle)
        bool boxMenu;        // the box keeps its popup menu
        bool panelHandles;   // the panel's handler marks the event handled
        const char* raised;  // handlers raised, in order
        const char* shown;   // "panel", "box" or "" (no menu)
    } cases[] = {
        {"panel handles", false, false, true, true, "panel", ""},
        {"panel unhandled opens its menu", false, false, true, false, "panel", "panel"},
        {"windowless child found under the pointer", true, true, true, true, "box", "box"},
        {"windowless child without a menu goes on to the parent", true, true, false, true, "box panel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextForm f;
        f.panel->OnContextPopup = f.Record("panel", c.panelHandles);
        if (c.boxHandler) f.box->OnContextPopup = f.Record("box", false);
        if (!c.boxMenu) f.box->PopupMenu = nullptr;
        vxtest::PopupMenus menus;
        if (*c.shown) menus.Choose(0);
        TControl* target = c.onBox ? static_cast<TControl*>(f.box) : f.panel;
        const int x = c.onBox ? 7 : 150, y = c.onBox ? 9 : 100;
        HWND window = f.panel->Handle;
        vxtest::Click(window, x + (c.onBox ? f.box->Left : 0), y + (c.onBox ? f.box->Top : 0), 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.raised.empty(); }));
        vxtest::Drain(window);
        std::string raised;
        for (const Popup& p : f.raised) raised += (raised.empty() ? "" : " ") + p.who;
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(f.raised[0].at.x, x);
        EXPECT_EQ(f.raised[0].at.y, y);
        auto shown = menus.Shown();
        ASSERT_EQ(shown.size(), *c.shown ? 1u : 0u);
        if (*c.shown) {
            TPopupMenu* menu = std::string(c.shown) == "box" ? f.boxMenu : f.panelMenu;
            EXPECT_EQ(shown[0].menu, menu->GetHandle());
            TPoint at = f.Screen(target, x, y);
            EXPECT_EQ(shown[0].x, at.x);
            EXPECT_EQ(shown[0].y, at.y);
        }
    }
}

TEST(VclContextPopup, ContextMenuKeyRaisesItWithoutAPointAndTheMenuOpensAtTheControlsCorner) {
    ContextForm f;
    f.panel->OnContextPopup = f.Record("panel", false);
    SetFocus(f.panel->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == f.panel->Handle; }));
    vxtest::PopupMenus menus;
    menus.Choose(0);
    vxtest::PressKey(f.panel->Handle, VK_APPS);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return menus.Shown().size() == 1; }));
    ASSERT_EQ(f.raised.size(), 1u);
    EXPECT_EQ(f.raised[0].at.x, -1);
    EXPECT_EQ(f.raised[0].at.y, -1);
    TPoint corner = f.Screen(f.panel, 0, 0);
    EXPECT_EQ(menus.Shown()[0].x, corner.x);
    EXPECT_EQ(menus.Shown()[0].y, corner.y);
}
