// TOptionFilterForm, "期权筛选": the criteria of the option filter on one stay-on-top form, the run behind 执行筛选
// with its progress dialog, and the user block the options found are stored in. The rules live in option_filter.h
// and option_filter_run.h; the form reads its controls and shows what they give back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options/option_filter.h"
#include "options/option_filter_run.h"
#include "vcl/form.h"

class TLabel;
class TPanel;
class TTimer;
class TVXProgressForm;
class TXPButton;
class TXPCheckBox;
class TXPCheckListBox;
class TXPComboBox;
class TXPEdit;
class TXPRadioButton;
class TXPUpDown;

class TOptionFilterForm : public TForm, private OptionFilterRunSide {
  public:
    explicit TOptionFilterForm(TComponent* owner);
    ~TOptionFilterForm() override;

    void FillUnderlyings();
    // The block list made again from the block table.
    void FillBlockList();
    bool SaveResultBlock();

    void XPButton1Click(TObject* Sender);
    void XPButton2Click(TObject* Sender);
    void XPCheckBox1Click(TObject* Sender);
    void XPCheckBox5Click(TObject* Sender);
    void XPCheckBox6Click(TObject* Sender);
    void XPCheckBox7Click(TObject* Sender);
    void XPRadioButton6Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void WndProc(TMessage& message) override;

    TXPCheckBox *XPCheckBox1 = nullptr, *XPCheckBox2 = nullptr, *XPCheckBox3 = nullptr, *XPCheckBox4 = nullptr;
    TXPCheckBox *XPCheckBox5 = nullptr, *XPCheckBox6 = nullptr, *XPCheckBox7 = nullptr;
    TPanel *Panel1 = nullptr, *Panel2 = nullptr;
    TXPRadioButton *XPRadioButton1 = nullptr, *XPRadioButton2 = nullptr, *XPRadioButton3 = nullptr;
    TXPRadioButton *XPRadioButton4 = nullptr, *XPRadioButton5 = nullptr, *XPRadioButton6 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    TLabel *Label6 = nullptr, *Label7 = nullptr;
    TXPCheckListBox* XPCheckListBox1 = nullptr;
    TXPEdit *XPEdit1 = nullptr, *XPEdit2 = nullptr, *XPEdit3 = nullptr, *XPEdit4 = nullptr;
    TXPUpDown *XPUpDown1 = nullptr, *XPUpDown2 = nullptr, *XPUpDown3 = nullptr, *XPUpDown4 = nullptr;
    TXPComboBox* XPComboBox1 = nullptr;
    TXPButton *XPButton1 = nullptr, *XPButton2 = nullptr;
    TTimer* Timer1 = nullptr;

    std::vector<std::string> UnderlyingCodes;
    std::vector<OptionFilterBlock> BlockList;
    // 1 from construction on: the main window makes the form anew when it reads 0.
    uint8_t Alive = 0;
    // The run's stages, requests and outcome; the progress dialog, made on the first run.
    std::unique_ptr<OptionFilterRun> Run;
    TVXProgressForm* Progress = nullptr;

  protected:
    void DoShow() override;

  private:
    // The run's side: the info client's requests, the progress dialog and the result block.
    bool SendQuoteRequest(int request, int column, const std::vector<STKMS>& entries) override;
    std::string ReplyPath(int reply) override;
    void ShowProgress(int position) override;
    bool StoreResults(const std::vector<STKPTR>& results) override;
    void CloseProgress() override;

  private:
    OptionFilterInput ReadInput() const;
    std::vector<std::string> TickedCodes() const;
    void SyncTimer();
    void Tell(const std::string& text);
};

// The one option filter form of the main window: null until first used.
extern TOptionFilterForm* OptionFilterForm;
// The form shown and brought to the front, made first (owned by owner) when there is none or its byte reads 0.
TOptionFilterForm* ShowOptionFilterForm(TComponent* owner);
