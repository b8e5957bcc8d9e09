// Dates, the static text control, and the date and time picker driven by keys and clicks: fields picked by the arrows
// and the pointer, stepped with wrapping inside their range, typed as digits, the day kept inside its month, OnChange
// on every change.
#include <gtest/gtest.h>

#include <vector>

#include "testing/harness.h"
#include "vcl/datetimepicker.h"
#include "vcl/form.h"
#include "vcl/statictext.h"

TEST(DateTime, EncodeAndDecodeRoundTripAndRefuseDaysThatDoNotExist) {
    struct Case {
        WORD y, m, d;
        double serial;
    };
    for (auto c : std::vector<Case>{{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 2, 29, 36585}, {2024, 6, 3, 45446}}) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Val(), c.serial) << c.y;
        WORD y, m, d;
        DecodeDate(c.serial + 0.75, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    TDateTime v;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    WORD h, mi, s, ms;
    DecodeTime(EncodeTime(21, 5, 9, 0), h, mi, s, ms);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 210509);
}

namespace {
struct PickerForm {
    TForm* form = new TForm(nullptr);
    TDateTimePicker* picker = new TDateTimePicker(form);
    int changes = 0;
    PickerForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(20, 20, 260, 60);
        picker->SetBounds(10, 10, 186, 21);
        picker->Parent = form;
        picker->OnChange = [this](TObject*) { ++changes; };
        form->Show();
        picker->SetFocus();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return picker->Focused(); }));
    }
    ~PickerForm() { delete form; }
    void Key(int vk) {
        vxtest::PressKey(picker->Handle, vk);
        vxtest::Drain(picker->Handle);
    }
    void Type(const std::string& digits) {
        for (char c : digits) vxtest::PressKey(picker->Handle, c, std::string(1, c));
        vxtest::Drain(picker->Handle);
    }
    AnsiString Shown() const { return picker->DisplayText(); }
};
}  // namespace

TEST(DateTimePicker, ArrowsPickAndStepTheFieldsOfADate) {
    PickerForm f;
    f.picker->Date = EncodeDate(2024, 1, 31);
    EXPECT_EQ(f.Shown(), "2024-1-31");
    f.Key(VK_RIGHT);  // the month
    f.Key(VK_UP);     // February keeps the day inside the month
    EXPECT_EQ(f.Shown(), "2024-2-29");
    f.Key(VK_RIGHT);
    f.Key(VK_UP);  // the day wraps within February
    EXPECT_EQ(f.Shown(), "2024-2-1");
    f.Key(VK_LEFT);
    f.Key(VK_LEFT);
    f.Key(VK_DOWN);
    EXPECT_EQ(f.Shown(), "2023-2-1");
    EXPECT_EQ(f.changes, 3);
    f.picker->DateFormat = dfLong;
    EXPECT_EQ(f.Shown(), "2023年2月1日");
}

TEST(DateTimePicker, DigitsTypeTheTimeFieldByFieldAndAClickPicksAField) {
    PickerForm f;
    f.picker->Kind = dtkTime;
    f.picker->DateTime = EncodeDate(2024, 6, 3).Val() + EncodeTime(9, 5, 0, 0).Val();
    EXPECT_EQ(f.Shown(), "9:05:00");
    f.Type("2130");
    EXPECT_EQ(f.Shown(), "21:30:00");
    EXPECT_EQ(f.picker->GetField(), 2);
    f.Type("7");  // 7 then 5 make 75, no second: the 5 starts the field again
    f.Type("5");
    EXPECT_EQ(f.Shown(), "21:30:05");
    WORD y, m, d;
    DecodeDate(f.picker->DateTime, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240603);  // the date half is kept
    f.Key(VK_UP);
    EXPECT_EQ(f.Shown(), "21:30:06");
    vxtest::Click(f.picker->Handle, 4, 10);  // the hour
    vxtest::Drain(f.picker->Handle);
    EXPECT_EQ(f.picker->GetField(), 0);
    f.Key(VK_DOWN);
    f.Key(VK_DOWN);
    EXPECT_EQ(f.Shown(), "19:30:06");
    for (int i = 0; i < 5; ++i) f.Key(VK_UP);
    EXPECT_EQ(f.Shown(), "0:30:06");  // the hour wraps at midnight
}

TEST(StaticText, ACaptionInItsOwnWindowInTheFontsColourWithTheAmpersandAsAsked) {
    TForm form(nullptr);
    form.BorderStyle = bsNone;
    form.SetBounds(20, 20, 240, 60);
    auto* text = new TStaticText(&form);
    text->SetBounds(10, 10, 200, 20);
    text->Parent = &form;
    text->Caption = "公式 A&&B";
    text->Font->Color = clRed;
    text->ShowAccelChar = false;
    form.Show();
    ASSERT_NE(text->Handle, nullptr);
    char buffer[32] = {};
    GetWindowTextA(text->Handle, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "公式 A&&B");
    EXPECT_TRUE(GetWindowLongA(text->Handle, GWL_STYLE) & SS_NOPREFIX);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        auto image = vxtest::GrabWindow(text->Handle);
        if (!image.Valid()) return false;
        for (auto c : image.pixels)
            if (GetRValue(c) > 180 && GetGValue(c) < 80 && GetBValue(c) < 80) return true;
        return false;
    }));
    text->Alignment = taRightJustify;  // a new window, the caption kept
    EXPECT_EQ(GetWindowLongA(text->Handle, GWL_STYLE) & 3, SS_RIGHT);
    EXPECT_EQ(text->Caption, "公式 A&&B");
}
