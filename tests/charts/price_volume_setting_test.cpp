// The price-volume settings dialog: a range across midnight passes only within a night market's hours, the volume
// limit stops at 32767, the recent minutes at the variety's trading minutes, and a chosen range before a night
// market's open is stored past midnight.
#include "charts/price_volume_setting.h"

#include <gtest/gtest.h>

#include "marketdata/market_table.h"
#include "tests/formula/form_input.h"
#include "tests/shared/table_fixture.h"
#include "vcl/datetime.h"

namespace {

using namespace vxtest;

// A u8 literal is made of char8_t, which std::string does not accept, so the bytes are viewed as
// char and copied. The expected Chinese texts stay UTF-8 whatever the compiler's narrow character
// set.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The constructor cannot assert, so it leaves the outcome of Init in ready, and each test asserts
// that before it opens a dialog.
class PriceVolumeDialog : public ::testing::Test {
  protected:
    // The table names must match the folder names given in Setups, since that is what ties a
    // contract list to its market.
    PriceVolumeDialog() : markets(Setups()) {
        markets.NameTable("night", {{"ag2406", "白银2406", 0}});
        markets.NameTable("late", {{"sc2406", "原油2406", 0}});
        markets.NameTable("day", {{"IF2406", "沪深2406", 0}});
        ready = markets.Init();
    }
    // Times are written as HHMM, and hours run on past 24 for the small hours, so 2630 is 02:30 of
    // the next day. The order of the returned list gives the numbers that Ref takes: 0 night, 1
    // late, 2 day.
    static std::vector<MarketSetup> Setups() {
        MarketSetup night;
        night.id = 2000, night.folder = "night", night.open = 2100, night.close = 2630;
        // The four sessions last 330, 75, 60 and 90 minutes, 555 together. The minutes limit
        // tested below is this sum, so a changed session changes that test too.
        night.varieties = {{100, "ag", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
        MarketSetup late = night;
        // The copy keeps the close of 2630, so this market differs at the evening end: it opens at
        // 21:30, half an hour after the first one.
        late.id = 2100, late.folder = "late", late.open = 2130;
        late.varieties = {{100, "sc", {{2130, 2630}, {900, 1130}, {1330, 1500}}}};
        MarketSetup day;
        day.id = 2300, day.folder = "day", day.open = 930;
        day.varieties = {{100, "IF", {{930, 1130}, {1300, 1500}}}};
        return {night, late, day};
    }
    static STKPTR Ref(int market) {
        STKPTR p(static_cast<uint8_t>(market), 0, 0);
        p.Validate();
        return p;
    }
    // Every picker gets the same date, so an end of 02:30 lies numerically before a start of
    // 21:00. The dialog has to recognise a range across midnight from the hours alone.
    static void At(TDateTimePicker* picker, int hour, int minute) {
        picker->SetDateTime(EncodeDate(2024, 3, 12).Val() + EncodeTime(WORD(hour), WORD(minute), 0, 0).Val());
    }
    // Presses OK and says whether the dialog closed; the boxes it showed are in boxes.
    bool PressOk(TPriceVolumeSettingDialog* dialog) {
        dialog->Show();
        // The result is reset first, so that mrOk afterwards can come only from this press.
        dialog->ModalResult = mrNone;
        vxtest::Click(dialog->OK->Handle, dialog->OK->Width / 2, dialog->OK->Height / 2);
        vxtest::Drain(dialog->OK->Handle);
        return dialog->ModalResult == mrOk;
    }
    MarketTree markets;
    bool ready = false;
};

TEST_F(PriceVolumeDialog, ARangeAcrossMidnightPassesOnlyWithinANightMarketsHours) {
    ASSERT_TRUE(ready);
    const struct {
        int market;
        bool passes;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        MessageBoxes boxes;
        // The answer is set up before the press, because the warning appears while OK is being
        // handled.
        if (!c.passes) boxes.Answer(IDOK);
        auto* dialog = new TPriceVolumeSettingDialog(Ref(c.market), nullptr);
        dialog->Range->SetChecked(true);
        At(dialog->StartTime, 21, 0);
        At(dialog->EndTime, 2, 30);
        EXPECT_EQ(PressOk(dialog), c.passes) << c.market;
        EXPECT_EQ(boxes.Count(), c.passes ? 0u : 1u) << c.market;
        if (!c.passes) {
            EXPECT_EQ(boxes.LastText(), Utf8(u8"起始时间应早于结束时间。  "));
        }
        delete dialog;
    }
}

TEST_F(PriceVolumeDialog, VolumeAndMinutesStopAtTheirLimits) {
    ASSERT_TRUE(ready);
    const struct {
        const char *volume, *minutes;
        bool passes;
        const char8_t* box;
    } cases[] = {{"32767", "30", true, u8""},
                 {"32768", "30", false, u8"数量限制不能超过 32767。  "},
                 {"0", "556", false, u8"分钟数不能超过 555。  "}};
    // Each failing case breaks one limit: 32768 comes with an allowed 30 minutes, and 556 minutes
    // with a volume of 0, so the text of the box tells which check refused.
    for (const auto& c : cases) {
        MessageBoxes boxes;
        if (!c.passes) boxes.Answer(IDOK);
        auto* dialog = new TPriceVolumeSettingDialog(Ref(0), nullptr);
        dialog->VolumeLimit->Text = c.volume;
        // The minutes are tested with the recent mode chosen, the one that uses them.
        dialog->Near->SetChecked(true);
        dialog->TimeLimit->Text = c.minutes;
        EXPECT_EQ(PressOk(dialog), c.passes) << c.volume << " " << c.minutes;
        if (!c.passes) {
            EXPECT_EQ(boxes.LastText(), Utf8(c.box));
        }
        delete dialog;
    }
}

TEST_F(PriceVolumeDialog, ARangeBeforeANightMarketsOpenIsStoredPastMidnight) {
    ASSERT_TRUE(ready);
    const struct {
        int startHour, endHour, param1, param2;
    } cases[] = {{21, 1, 1260, 1500}, {1, 2, 1500, 1560}, {9, 10, 1980, 2040}};
    // A time before the 21:00 open gets 1440 minutes added. 21:00 stays 1260, 01:00 becomes 60 +
    // 1440 = 1500, and 09:00 becomes 540 + 1440 = 1980, because the day session follows the night
    // in the same trading day.
    for (const auto& c : cases) {
        auto* dialog = new TPriceVolumeSettingDialog(Ref(0), nullptr);
        dialog->Range->SetChecked(true);
        At(dialog->StartTime, c.startHour, 0);
        At(dialog->EndTime, c.endHour, 0);
        // Chosen reads the controls directly, so the dialog needs neither showing nor an OK here.
        const PriceVolumeSettings s = dialog->Chosen();
        EXPECT_EQ(s.timeMode, 2);
        EXPECT_EQ(s.timeParam1, c.param1) << c.startHour;
        EXPECT_EQ(s.timeParam2, c.param2) << c.endHour;
        delete dialog;
    }
    // A day market keeps the minutes of the day.
    auto* dialog = new TPriceVolumeSettingDialog(Ref(2), nullptr);
    dialog->Range->SetChecked(true);
    At(dialog->StartTime, 9, 30);
    At(dialog->EndTime, 11, 0);
    // 9 * 60 + 30 = 570, with no day added although a night market would shift the same time.
    EXPECT_EQ(dialog->Chosen().timeParam1, 570);
    delete dialog;
}

TEST_F(PriceVolumeDialog, TypingMinutesChoosesRecentAndMovingATimeChoosesTheRange) {
    ASSERT_TRUE(ready);
    auto* dialog = new TPriceVolumeSettingDialog(Ref(0), nullptr);
    dialog->Show();
    EXPECT_TRUE(dialog->All->GetChecked());
    forminput::TypeInto(dialog->TimeLimit, "5");
    EXPECT_TRUE(dialog->Near->GetChecked());
    // The click goes to the picker before the key, so that the up arrow finds a part of the time
    // to change.
    Click(dialog->StartTime->Handle, 4, 4);
    vxtest::Drain(dialog->StartTime->Handle);
    PressKey(dialog->StartTime->Handle, VK_UP);
    EXPECT_TRUE(PumpUntil([&] { return dialog->Range->GetChecked(); }));
    delete dialog;
}

}  // namespace
