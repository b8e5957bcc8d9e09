// TMarketSelectDlg ("市场选择"): every market of the market table with its number, name, kind and state; the test
// tools of the main window pick a market with it.
#pragma once

#include <cstdint>

#include "vcl/form.h"

class TXPButton;
class TXPListView;

// The texts of a market's kind byte and of its state byte; "未知" outside their tables.
const char* MarketKindText(uint8_t kind);
const char* MarketStateText(uint8_t state);

class TMarketSelectDlg : public TForm {
  public:
    explicit TMarketSelectDlg(TComponent* owner);

    // Fills the list, one row per market of the table.
    void FormCreate(TObject* Sender);
    // With a row chosen: SelectedMarket is its market and the dialog ends with OK; without one nothing happens.
    void XPButton1Click(TObject* Sender);
    void XPButton2Click(TObject* Sender);

    TXPListView* XPListView1 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TXPButton* XPButton2 = nullptr;
    uint8_t SelectedMarket = 0;
};
