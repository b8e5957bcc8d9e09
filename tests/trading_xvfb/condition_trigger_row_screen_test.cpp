// The condition-order dialog's price-condition row on screen: the comparison box shows ">=" and "<=" whole, each
// comparison sign one stroke, and the count edit shows its number whole beside its spin.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_price_edit.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/shared/png_grab.h"
#include "tests/trading/auto_orders_fixture.h"
#include "trading/set_condition_order_dlg.h"
#include "vcl/gditools.h"
#include "win32/wingdi.h"

namespace {

using namespace autotest;

// Measures text on screen by counting its dark pixels and the pieces they form, then compares that
// with the same text drawn freely into a memory bitmap. Unclipped gives the reference and Shown
// reads a control's window; both count through InkOf, so one darkness limit holds for both sides.
// The test body runs inside the modal responder, that is, while the dialog is open, and ends the
// dialog by returning mrCancel.
bool Dark(COLORREF c) {
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

// The text's ink: how many dark pixels and how many pieces they fall into (pixels touching at a corner joined).
struct Ink {
    int pixels = 0, pieces = 0;
};

// A flood fill with its own stack: each dark pixel not yet seen starts a new piece, and the inner
// loop then takes in all that is joined to it. Light or empty input gives zero for both counts.
Ink InkOf(int width, int height, const std::function<COLORREF(int, int)>& at) {
    Ink ink;
    std::vector<int> seen(size_t(width * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!Dark(at(x, y)) || seen[size_t(y * width + x)]) continue;
            ++ink.pieces;
            std::vector<std::pair<int, int>> open{{x, y}};
            // Pixels are marked when they are pushed, not when they are popped; otherwise two
            // neighbours could push the same pixel and it would be counted twice.
            seen[size_t(y * width + x)] = 1;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                ++ink.pixels;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        // The range tests stand before the lookup in seen, so the index is never
                        // formed from a point outside the picture.
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[size_t(ny * width + nx)]) continue;
                        if (!Dark(at(nx, ny))) continue;
                        seen[size_t(ny * width + nx)] = 1;
                        open.push_back({nx, ny});
                    }
            }
        }
    return ink;
}

// The text as the control's font draws it with nothing in the way.
Ink Unclipped(TFont* font, const std::string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 40);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 100, 40};
    // The bitmap must start white, because any dark pixel left in it would be counted as ink.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, font->GetHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 10, 10, text.c_str(), int(text.size()));
    const Ink ink = InkOf(100, 40, [&](int x, int y) { return GetPixel(dc, x, y); });
    // The old font and bitmap go back first, since GDI does not delete a bitmap that is still
    // selected into a device context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// Saves the picture under the given name before counting, so it is there to look at when a
// comparison fails. A grab that fails is recorded as a failure and gives zero ink instead of
// reading an invalid image.
Ink Shown(TWinControl* control, const char* grab) {
    const vxtest::WindowImage image = vxtest::GrabWindow(control->Handle);
    EXPECT_TRUE(image.Valid());
    if (!image.Valid()) return {};
    packgrab::SavePng(grab, image.pixels, image.width, image.height);
    return InkOf(image.width, image.height, [&](int x, int y) { return image.At(x, y); });
}

class ConditionTriggerRow : public AutoOrdersFixture {
  protected:
    void SetUp() override {
        AutoOrdersFixture::SetUp();
        GetMarket(0)->nameTable[0].decimals = 0;
        Tick(3500, 3499, 3501);
    }
    void TearDown() override {
        // The test's responder refers to locals of the test body, which are gone by now, so it is
        // replaced before the base class tears down.
        vxtest::InstallDefaultModalFormResponder();
        AutoOrdersFixture::TearDown();
    }
};

TEST_F(ConditionTriggerRow, TheComparisonAndTheCountShowWhole) {
    // Set only inside the responder; without the check at the end, a dialog that never opened
    // would let the test pass with nothing compared.
    bool shown = false;
    SetModalFormResponder([&](TCustomForm* f) {
        auto& d = *static_cast<TSetConditionOrderDlg*>(f);
        shown = true;
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d.XPComboBox2->Handle); }));
        // The focus in the trigger price, so that no box is drawn selected.
        vxtest::TypeIntoPanelEdit(d.XPPriceEdit2, "3520");
        vxtest::Drain(d.Handle);
        const Ink count = Shown(d.XPEdit2, "condition_count_edit");
        EXPECT_EQ(count.pixels, Unclipped(d.XPEdit2->Font, "2").pixels) << "the count beside its spin";

        for (const char* sign : {">=", "<="}) {
            SCOPED_TRACE(sign);
            // The first turn takes the box as the dialog opened it, with ">="; only the second one
            // has to choose a line.
            if (std::string(sign) == "<=") {
                // Dropped by a click on its button, the second line clicked; the focus back in the price.
                TXPComboBox* box = d.XPComboBox2;
                vxtest::Click(box->Handle, box->Width - 8, box->Height / 2);
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                // The list is a window of its own, so its handle is asked for on each poll until
                // it is there and visible; the click below needs both.
                EXPECT_TRUE(vxtest::PumpUntil([&] {
                    SendMessageA(box->Handle, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
                    return info.hwndList && IsWindowVisible(info.hwndList);
                }));
                const int line = int(SendMessageA(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
                // One and a half line heights down is the middle of the second line: with lines of
                // 16 pixels, y is 24.
                vxtest::Click(info.hwndList, 10, line + line / 2);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return box->ItemIndex == 1 && !box->DroppedDown; }));
                vxtest::TypeIntoPanelEdit(d.XPPriceEdit2, "3480");
                vxtest::Drain(d.Handle);
            }
            EXPECT_EQ(AnsiString(d.XPComboBox2->Text), AnsiString(sign));
            const Ink box =
                Shown(d.XPComboBox2, sign[0] == '>' ? "condition_box_at_or_above" : "condition_box_at_or_below");
            const Ink whole = Unclipped(d.XPComboBox2->Font, sign);
            // The count covers the whole control, so a cut sign lowers it and a dark frame or
            // arrow would raise it.
            EXPECT_EQ(box.pixels, whole.pixels) << "the whole text, clear of the drop button";
            EXPECT_EQ(box.pieces, whole.pieces);
            // Drawn as a colon and a dash, the sign would fall into three pieces.
            EXPECT_EQ(Unclipped(d.XPComboBox2->Font, std::string(1, sign[0])).pieces, 1)
                << "the sign one stroke, not :-";
        }
        return mrCancel;
    });
    NewConditionOrderDialog(*area_, nullptr, area_->Stores().contracts.GetItems()[0], -1, 0, "对手价", 1);
    EXPECT_TRUE(shown);
}

}  // namespace
