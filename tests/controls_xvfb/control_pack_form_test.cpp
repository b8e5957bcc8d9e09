// The control pack on a real display: a form of buttons in each face, check boxes in each state and a list
// longer than its height, driven by the pointer and grabbed from the screen (saved as PNG files when
// VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_list_box.h"
#include "testing/harness.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/screen_grab.h"

namespace {

constexpr int kWidth = 460, kHeight = 280;

// Writes a screen grab as an 8-bit RGB PNG.
void SavePng(const std::string& name, const std::vector<COLORREF>& pixels, int w, int h) {
    const char* dir = getenv("VX_GRAB_DIR");
    if (!dir || !*dir) return;
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            COLORREF c = pixels[static_cast<size_t>(y) * w + x];
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    FILE* f = fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb");
    if (!f) return;
    auto be32 = [](uint32_t v) {
        return std::vector<unsigned char>{static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        auto len = be32(static_cast<uint32_t>(data.size()));
        fwrite(len.data(), 1, 4, f);
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        fwrite(body.data(), 1, body.size(), f);
        auto crc = be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
        fwrite(crc.data(), 1, 4, f);
    };
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, f);
    std::vector<unsigned char> header = be32(static_cast<uint32_t>(w));
    auto hv = be32(static_cast<uint32_t>(h));
    header.insert(header.end(), hv.begin(), hv.end());
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    fclose(f);
}

class TPackForm : public TForm {
  public:
    TXPButton* Normal;
    TXPButton* Default;
    TXPButton* Disabled;
    TXPButton* Tinted;
    TXPButton* Hover;
    TXPCheckBox* Unchecked;
    TXPCheckBox* Checked;
    TXPCheckBox* DisabledBox;
    TXPCheckBox* DisabledChecked;
    TXPCheckBox* Grayed;
    TXPListBox* List;
    TEdit* Sink;

    explicit TPackForm(TComponent* owner) : TForm(owner) {
        BorderStyle = bsNone;
        SetBounds(100, 100, kWidth, kHeight);
        Color = static_cast<TColor>(0xF0F0F0);
        Font->Name = "宋体";
        Font->Height = -12;
        Sink = Make<TEdit>(380, 250, 60, 20, "");
        Normal = Make<TXPButton>(10, 10, 75, 22, "确定");
        Default = Make<TXPButton>(95, 10, 75, 22, "默认");
        Default->Default = true;
        Disabled = Make<TXPButton>(180, 10, 75, 22, "禁用");
        Disabled->Enabled = false;
        Tinted = Make<TXPButton>(265, 10, 75, 22, "着色");
        Tinted->FaceColor = clWhite;
        Hover = Make<TXPButton>(350, 10, 75, 22, "下单");
        Unchecked = Make<TXPCheckBox>(10, 50, 100, 17, "未选");
        Checked = Make<TXPCheckBox>(10, 72, 100, 17, "已选");
        Checked->Checked = true;
        DisabledBox = Make<TXPCheckBox>(120, 50, 100, 17, "禁用未选");
        DisabledBox->Enabled = false;
        DisabledChecked = Make<TXPCheckBox>(120, 72, 100, 17, "禁用已选");
        DisabledChecked->Checked = true;
        DisabledChecked->Enabled = false;
        Grayed = Make<TXPCheckBox>(230, 50, 100, 17, "半选");
        Grayed->AllowGrayed = true;
        Grayed->State = cbGrayed;
        List = Make<TXPListBox>(10, 110, 160, 100, "");
        for (int i = 0; i < 40; ++i) List->Items->Add(AnsiString("合约 ") + AnsiString(i + 1));
    }

  private:
    template <class T>
    T* Make(int left, int top, int width, int height, const char* caption) {
        auto* c = new T(this);
        c->SetBounds(left, top, width, height);
        c->Caption = caption;
        c->Parent = this;
        return c;
    }
};

struct ScreenShot {
    RECT wr{};
    std::vector<COLORREF> shot;
    explicit ScreenShot(HWND form) { GetWindowRect(form, &wr); }
    bool Grab() { return VclGrabScreen(wr.left, wr.top, kWidth, kHeight, shot); }
    COLORREF At(TControl* c, int x, int y) const {
        return shot[static_cast<size_t>(c->Top + y) * kWidth + c->Left + x];
    }
    void Save(const char* name) const { SavePng(name, shot, kWidth, kHeight); }
    // The screen has caught up with what the control's window holds.
    bool Shows(TWinControl* c) {
        auto own = vxtest::GrabWindow(c->Handle);
        if (!own.Valid() || !Grab()) return false;
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x)
                if (At(c, x, y) != own.At(x, y)) return false;
        return true;
    }
};

}  // namespace

TEST(ControlPackOnScreen, FacesStatesAndInputShowOnTheDisplay) {
    auto* form = new TPackForm(nullptr);
    form->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(form->Handle) != FALSE; }));
    form->Sink->SetFocus();
    ScreenShot s(form->Handle);
    bool shown = vxtest::PumpUntil(
        [&] { return s.Grab() && s.At(form->Normal, 2, 2) == 0xA27D55u && s.At(form->Checked, 10, 5) == 0x21A121u; });
    s.Save("pack_form");
    ASSERT_TRUE(shown);
    EXPECT_EQ(s.At(form->Normal, 0, 0), 0xF0F0F0u) << "the form's background around the button";
    EXPECT_EQ(s.At(form->Default, 2, 2), 0x854D27u);
    EXPECT_EQ(s.At(form->Disabled, 2, 2), 0xCAD6D8u);
    EXPECT_EQ(s.At(form->Tinted, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(s.At(form->Tinted, 3, 1), 0x743C00u);
    EXPECT_EQ(s.At(form->Unchecked, 1, 2), 0x80511Cu);
    EXPECT_EQ(s.At(form->DisabledChecked, 10, 5), 0xBBC8CAu);
    EXPECT_EQ(s.At(form->DisabledBox, 1, 2), 0xBBC8CAu);
    EXPECT_NE(s.At(form->Grayed, 10, 5), 0x21A121u) << "grayed draws unchecked";

    HWND hover = form->Hover->Handle;
    vxtest::MouseMove(hover, 20, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Grab() && s.At(form->Hover, 2, 2) == 0xA19E8Du; }));
    s.Save("pack_hot");
    vxtest::MouseDown(hover, 20, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Grab() && s.At(form->Hover, 2, 2) == 0x8E6D46u; }));
    s.Save("pack_pressed");
    vxtest::MouseUp(hover, 20, 10);
    EXPECT_TRUE(vxtest::PumpUntil([] { return GetCapture() == nullptr; }));

    HWND list = form->List->Handle;
    vxtest::MouseMove(list, 40, 40);
    vxtest::Click(list, 40, 40);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return form->List->Focused(); }));
    vxtest::Wheel(list, 40, 40, -120);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return form->List->TopIndex == 3; }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Shows(form->List); }));
    EXPECT_EQ(s.At(form->List, 0, 0), 0xB99D7Fu);
    s.Save("pack_wheel");

    // The thumb dragged down the bar beside the rows.
    std::vector<COLORREF> wheeled = s.shot;
    int bar = form->List->ClientWidth + 8;
    vxtest::MouseDown(list, bar, 22);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == list; }));
    vxtest::MouseMove(list, bar, 70);
    vxtest::MouseUp(list, bar, 70);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == nullptr && form->List->TopIndex > 10; }));
    auto rowsChanged = [&] {
        for (int y = 2; y < 95; ++y)
            for (int x = 2; x < 100; ++x) {
                size_t i = static_cast<size_t>(form->List->Top + y) * kWidth + form->List->Left + x;
                if (s.shot[i] != wheeled[i]) return true;
            }
        return false;
    };
    EXPECT_TRUE(vxtest::PumpUntil([&] { return s.Shows(form->List) && rowsChanged(); })) << form->List->TopIndex;
    EXPECT_EQ(s.At(form->List, 0, 0), 0xB99D7Fu);
    s.Save("pack_thumb");
    delete form;
}
