// The price-volume settings dialog: its controls, the market's times it starts from and the checks of its OK.
#include "charts/price_volume_setting.h"

#include <cmath>
#include <cstdio>

#include "core/date_time_parts.h"
#include "formula/leading_number.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "vcl/formbuilder.h"
#include "win32/win32.h"

namespace {

// Lets the user choose which deals the price-volume count takes and hands the choice back as a
// PriceVolumeSettings. The constructor builds the controls and FormCreate gives the pickers their
// starting times; Fill can then lay stored settings over them, and FormShow connects the change
// handlers last. On OK, OKClick checks the entries and can hold the dialog open, and Chosen turns
// the controls into clamped settings. Minutes past midnight are 1440 and up in the settings but
// plain clock times in the pickers, so DayAt and Chosen convert in opposite directions.
int NumberIn(TXPEdit* edit) {
    const double value = ReadLeadingNumber(AnsiString(edit->Text).c_str());
    // Converting a double outside the int range is undefined, so the value is capped at 2e9 either
    // way first; infinity and NaN give 0.
    return std::isfinite(value) ? static_cast<int>(std::fmax(std::fmin(value, 2e9), -2e9)) : 0;
}

TDateTime DayAt(const DateTimeParts& day, int minutes) {
    // EncodeTime needs an hour below 24, so 1590 becomes 150, which is 02:30. One subtraction is
    // enough for minutes up to 2879, the limit of ClampPriceVolumeSettings.
    if (minutes >= 1440) minutes -= 1440;
    TDateTime date;
    // The fallback date only has to be valid: PickerMinutes reads back nothing but the time of
    // day.
    if (!TryEncodeDate(WORD(day.year), WORD(day.month), WORD(day.day), date)) date = EncodeDate(2014, 1, 1);
    return TDateTime(date.Val() + EncodeTime(WORD(minutes / 60), WORD(minutes % 60), 0, 0).Val());
}

}  // namespace

// The result is 0 to 1439 with seconds dropped, so it cannot tell a time after midnight from one
// of the same day; Chosen adds that.
int PickerMinutes(const TDateTimePicker* picker) {
    WORD hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(picker->GetDateTime(), hour, minute, second, msec);
    return hour * 60 + minute;
}

TPriceVolumeSettingDialog::TPriceVolumeSettingDialog(const STKPTR& contract, TComponent* owner)
    : TForm(owner), contract_(contract) {
    Name = "PriceVolumeSettingDialog";
    Caption = "价量分布图设置";
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    ClientWidth = 300;
    ClientHeight = 190;
    Font->Name = "宋体";
    Font->Height = -12;
    // clang-format off
    BuildComponents(this, {
        {GroupBox1, "GroupBox1", 8, 6, 284, 140, "统计范围"},
        {Label1, "Label1", 12, 24, -1, -1, "数量:  ≥", "GroupBox1"},
        {VolumeLimit, "VolumeLimit", 78, 20, 60, 21, "0", "GroupBox1"},
        {VolumeUpDown, "VolumeUpDown", 138, 20, 16, 21, nullptr, "GroupBox1"},
        {Label2, "Label2", 160, 24, -1, -1, "手", "GroupBox1"},
        {All, "All", 12, 52, 80, 17, "全部", "GroupBox1"},
        {Near, "Near", 12, 80, 56, 17, "最近", "GroupBox1"},
        {TimeLimit, "TimeLimit", 78, 78, 60, 21, "30", "GroupBox1"},
        {TimeUpDown, "TimeUpDown", 138, 78, 16, 21, nullptr, "GroupBox1"},
        {Label3, "Label3", 160, 82, -1, -1, "分钟", "GroupBox1"},
        {Range, "Range", 12, 108, 40, 17, "从", "GroupBox1"},
        {StartTime, "StartTime", 56, 106, 90, 21, nullptr, "GroupBox1"},
        {Label4, "Label4", 152, 110, -1, -1, "到", "GroupBox1"},
        {EndTime, "EndTime", 172, 106, 90, 21, nullptr, "GroupBox1"},
        {Default, "Default", 8, 160, 130, 17, "保存为默认设置"},
        {OK, "OK", 140, 156, 72, 25, "确定"},
        {CANCEL, "CANCEL", 220, 156, 72, 25, "取消"},
    });
    // clang-format on
    VolumeUpDown->SetMin(0);
    VolumeUpDown->SetMax(32767);
    VolumeUpDown->SetThousands(false);
    VolumeUpDown->SetAssociate(VolumeLimit);
    TimeUpDown->SetMin(0);
    TimeUpDown->SetMax(1440);
    // With separators on, the spinner would write 1000 as 1,000, and NumberIn has to read this
    // text back as a number.
    TimeUpDown->SetThousands(false);
    TimeUpDown->SetAssociate(TimeLimit);
    StartTime->SetKind(dtkTime);
    EndTime->SetKind(dtkTime);
    All->SetChecked(true);
    OK->Default = true;
    // A click presets mrOk; OKClick then overrides it when a check fails.
    OK->ModalResult = mrOk;
    OK->OnClick = [this](TObject* s) { OKClick(s); };
    CANCEL->Cancel = true;
    CANCEL->ModalResult = mrCancel;
    OnShow = [this](TObject* s) { FormShow(s); };
    // FormCreate writes to the pickers and the minutes box, so it must come after BuildComponents
    // and the spinner setup.
    FormCreate(this);
    DoCreate();
}

void TPriceVolumeSettingDialog::FormCreate(TObject*) {
    const NAMEITEM* item = GetNameItem(contract_);
    TMarketData* market = item ? GetMarket(contract_.market) : nullptr;
    if (market && item->variety < market->info.varietyCount) {
        DateTimeParts day;
        DateTimeParts::NormalizeExtendedHour(day, market->marketClock, market->GetFridayExMinute());
        const VARIETYINFO& variety = market->info.varieties[item->variety];
        // The count is kept within 0 to kMaxSessions because it picks the last element of
        // sessionEnd; with no sessions the times are 540 and 900, 09:00 to 15:00.
        const int sessions = variety.sessionCount > 0 ? std::min<int>(variety.sessionCount, kMaxSessions) : 0;
        const int first = sessions ? variety.sessionStart[0] : 540,
                  last = sessions ? variety.sessionEnd[sessions - 1] : 900;
        StartTime->SetDateTime(DayAt(day, first));
        EndTime->SetDateTime(DayAt(day, last));
    } else {
        const DateTimeParts day(2014, 1, 1);
        StartTime->SetDateTime(DayAt(day, 540));
        EndTime->SetDateTime(DayAt(day, 900));
    }
    TimeUpDown->SetPosition(30);
    TimeLimit->Text = "30";
}

void TPriceVolumeSettingDialog::FormShow(TObject*) {
    // Connected only now, because FormCreate and Fill set these controls too. Had the handler been
    // there earlier, writing "30" to TimeLimit could have ticked Near over the All chosen in the
    // constructor.
    TimeLimit->OnChange = [this](TObject* s) { TimeChange(s); };
    StartTime->OnChange = [this](TObject* s) { TimeChange(s); };
    EndTime->OnChange = [this](TObject* s) { TimeChange(s); };
}

void TPriceVolumeSettingDialog::TimeChange(TObject* sender) {
    if (sender == TimeLimit) Near->SetChecked(true);
    if (sender == StartTime || sender == EndTime) Range->SetChecked(true);
}

void TPriceVolumeSettingDialog::Fill(const PriceVolumeSettings& raw) {
    const PriceVolumeSettings s = ClampPriceVolumeSettings(raw);
    VolumeUpDown->SetPosition(s.volLimit);
    VolumeLimit->Text = AnsiString(std::to_string(s.volLimit).c_str());
    if (s.timeMode == 0) {
        All->SetChecked(true);
    } else if (s.timeMode == 1) {
        Near->SetChecked(true);
        TimeUpDown->SetPosition(s.timeParam1);
        TimeLimit->Text = AnsiString(std::to_string(s.timeParam1).c_str());
    } else {
        Range->SetChecked(true);
        const NAMEITEM* item = GetNameItem(contract_);
        TMarketData* market = item ? GetMarket(contract_.market) : nullptr;
        DateTimeParts day(2014, 1, 1);
        if (market) DateTimeParts::NormalizeExtendedHour(day, market->marketClock, market->GetFridayExMinute());
        // Stored minutes of 1440 and up are folded to a clock time here, and Chosen unfolds them
        // again.
        StartTime->SetDateTime(DayAt(day, s.timeParam1));
        EndTime->SetDateTime(DayAt(day, s.timeParam2));
    }
}

void TPriceVolumeSettingDialog::OKClick(TObject*) {
    const NAMEITEM* item = GetNameItem(contract_);
    TMarketData* market = item ? GetMarket(contract_.market) : nullptr;
    if (!market || item->variety >= market->info.varietyCount) {
        // Without the contract's market data there is nothing to check against, so OK ends as a
        // cancel.
        ModalResult = mrCancel;
        return;
    }
    const int start = PickerMinutes(StartTime), end = PickerMinutes(EndTime);
    // An end before the start is accepted only as a range over midnight, which needs a night
    // session and a start at or after the open. With an open of 540, 21:00 to 02:30 (1260 to 150)
    // passes and 02:00 to 01:00 (120 to 60) is refused.
    if (Range->GetChecked() && end < start && (!market->HasNightSession() || start < market->info.openMinute)) {
        MessageBoxA(GetHandle(), "起始时间应早于结束时间。  ", "提示", MB_OK | MB_ICONWARNING);
        ModalResult = mrNone;
    }
    if (NumberIn(VolumeLimit) > 32767) {
        MessageBoxA(GetHandle(), "数量限制不能超过 32767。  ", "提示", MB_OK | MB_ICONWARNING);
        ModalResult = mrNone;
    }
    const int total = market->info.varieties[item->variety].totalMinutes;
    // The spinner goes up to 1440, but the variety may trade fewer minutes, so its own total is
    // the limit here.
    if (Near->GetChecked() && NumberIn(TimeLimit) > total) {
        char text[64];
        snprintf(text, sizeof text, "分钟数不能超过 %d。  ", total);
        MessageBoxA(GetHandle(), text, "提示", MB_OK | MB_ICONWARNING);
        ModalResult = mrNone;
    }
}

PriceVolumeSettings TPriceVolumeSettingDialog::Chosen() const {
    PriceVolumeSettings s;
    s.volLimit = NumberIn(VolumeLimit);
    if (All->GetChecked()) return ClampPriceVolumeSettings(s);
    if (Near->GetChecked()) {
        s.timeMode = 1;
        s.timeParam1 = NumberIn(TimeLimit);
        return ClampPriceVolumeSettings(s);
    }
    s.timeMode = 2;
    s.timeParam1 = PickerMinutes(StartTime);
    s.timeParam2 = PickerMinutes(EndTime);
    const NAMEITEM* item = GetNameItem(contract_);
    TMarketData* market = item ? GetMarket(contract_.market) : nullptr;
    if (market && market->HasNightSession()) {
        const int open = market->info.openMinute;
        // Times before the open belong to the small hours of the night: with an open of 540, 02:30
        // goes from 150 to 1590.
        if (s.timeParam1 < open) s.timeParam1 += 1440;
        if (s.timeParam2 < open) s.timeParam2 += 1440;
        // Moves an end still on the first day behind the start: 01:00 to 10:00 is 1500 to 600 by
        // now and becomes 1500 to 2040.
        if (s.timeParam2 < s.timeParam1 && s.timeParam2 < 1440) s.timeParam2 += 1440;
    }
    return ClampPriceVolumeSettings(s);
}
