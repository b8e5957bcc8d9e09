// TPriceVolumeSettingDialog: the range of deals the price-volume panel counts: a minimum deal size and all deals,
// the most recent minutes or a time-of-day range, optionally saved as the default of every chart.
#pragma once

#include "charts/price_volume_stats.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_radio_button.h"
#include "marketdata/stkptr.h"
#include "vcl/datetimepicker.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/updown.h"

class TPriceVolumeSettingDialog : public TForm {
  public:
    TPriceVolumeSettingDialog(const STKPTR& contract, TComponent* owner);

    // The view's settings into the controls; mode 0 keeps the dialog's own times.
    void Fill(const PriceVolumeSettings& settings);
    // The settings the controls give after OK: times before a night market's open count past midnight.
    PriceVolumeSettings Chosen() const;

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void TimeChange(TObject* sender);
    void OKClick(TObject* sender);

    TGroupBox* GroupBox1;
    TLabel *Label1, *Label2, *Label3, *Label4;
    TXPEdit* VolumeLimit;
    TUpDown* VolumeUpDown;
    TXPRadioButton* All;
    TXPRadioButton* Near;
    TXPEdit* TimeLimit;
    TUpDown* TimeUpDown;
    TXPRadioButton* Range;
    TDateTimePicker* StartTime;
    TDateTimePicker* EndTime;
    TXPCheckBox* Default;
    TXPButton* OK;
    TXPButton* CANCEL;

  private:
    STKPTR contract_;
};

// Minutes of the day of a picker's time.
int PickerMinutes(const TDateTimePicker* picker);
