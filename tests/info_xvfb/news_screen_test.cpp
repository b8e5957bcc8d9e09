// The news view and its type dialog on a real display: the list of a full index under its type and branch tabs and
// search box, and the dialog with its two lists (each grab saved as PNG when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/vx_page_tab.h"
#include "controls/xp_list_box.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/window_messages.h"
#include "info/news_index.h"
#include "info/news_view.h"
#include "info/sel_news_types.h"
#include "testing/harness.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "tests/shared/view_services_fake.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

class Host : public TForm {
  public:
    Host() : TForm(nullptr) { SetBorderStyle(bsNone); }
};

vxtest::WindowImage Shown(HWND window, const char* name) {
    vxtest::WindowImage image;
    EXPECT_TRUE(vxtest::PumpUntil([&] {
        image = vxtest::GrabWindow(window);
        return image.Valid();
    }));
    if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
    return image;
}

TEST(NewsScreen, ListAndTypeDialog) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    tree.WriteFile(
        "vexa/cfg/NewsType.INI",
        "[NEWSTYPE]\nFilter=3\nID1=财经\nID1_BRANCH1=原油,原油\nID1_BRANCH2=黄金,黄金\nID2=期货\nID5=外汇\n");
    // Turns web news off before the view is created, so that it shows the local index; WebMode()
    // is checked below.
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "WebNews", "0");
    const COLORSCHEME saved = ColorScheme;
    ColorScheme.colors[26] = int32_t(RGB(0, 0, 0));
    ColorScheme.colors[27] = int32_t(RGB(230, 230, 230));
    ColorScheme.fonts[1].height = 12;
    snprintf(ColorScheme.fonts[1].face, sizeof ColorScheme.fonts[1].face, "%s", "宋体");
    TNewsIndex index;
    for (int i = 0; i < 40; ++i) {
        char title[64];
        snprintf(title, sizeof title, "第%d条 %s市场消息", i, i % 2 ? "原油" : "黄金");
        // The low 20 bits hold a day value and the bits above them a time. For i = 25 the type is
        // (1 + 1) * 2 + 1 = 5, the day 261231 and the time 925. Entries 0 to 19 carry day 261230
        // and the rest 261231.
        index.Append(uint32_t((1 + i % 2) * 2 + (i % 5 == 0)), uint32_t(261230 + i / 20) | (uint32_t(900 + i) << 20), i,
                     title);
    }
    // The index and the services are locals reached through shared pointers. They are set before
    // the view is created and cleared after it is deleted.
    SetNewsIndex(&index);
    Host host;
    vxtest::RecordingViewServices services(&host);
    SetViewServices(&services);
    host.SetBounds(0, 0, 700, 500);
    host.Show();
    auto* page = new TMultiViewMain(&host, 1, nullptr);
    RegisterNewsView();
    MVCDATA_16 cell{};
    EArray<VIEW_ATTR_15> history{20};
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::News, attr);
    attr.url[0] = '\0';
    auto* view = static_cast<TMsgForm*>(ViewClassOf(ViewKind::News)(page, 1, &attr, &cell, &history, nullptr));
    view->SetBounds(0, 0, 600, 400);
    view->Show();
    SendMessageA(view->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    ASSERT_FALSE(view->WebMode());
    // Two rows more than the 40 entries appended, which span two day values.
    EXPECT_EQ(view->NewsList->Items->Count, 42);
    const vxtest::WindowImage list = Shown(view->GetHandle(), "news_list");
    ASSERT_TRUE(list.Valid());
    // The list's black background under the header band.
    EXPECT_EQ(list.At(590, 390), RGB(0, 0, 0));

    bool shown = false;
    // The callback stands in for the user while the dialog is modal. It captures locals by
    // reference, so it is removed as soon as the click handler returns.
    SetModalFormResponder([&](TCustomForm* f) {
        auto* dialog = dynamic_cast<TSelNewsTypes*>(f);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        shown = true;
        // Waits until the button is on screen, as the size checks, the grab and the click need a
        // dialog that is really shown.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog->Button4->GetHandle()) != FALSE; }));
        EXPECT_EQ(dialog->ClientWidth, 352);
        EXPECT_EQ(dialog->ClientHeight, 279);
        Shown(dialog->GetHandle(), "news_types_dialog");
        vxtest::Click(dialog->Button4->GetHandle(), 10, 10);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult != mrNone; }));
        // The click has already set ModalResult, so the callback adds no result of its own.
        return mrNone;
    });
    view->NSelTypesClick(nullptr);
    SetModalFormResponder(nullptr);
    // Without this flag the test would also pass if no dialog opened, since the checks inside the
    // callback would never run.
    EXPECT_TRUE(shown);

    // The view goes before its page, and both go while the services and the index are still set.
    delete view;
    delete page;
    SetViewServices(nullptr);
    SetNewsIndex(nullptr);
    RegisterViewClass(ViewKind::News, nullptr);
    ColorScheme = saved;
}

}  // namespace
