// TTextForm: the F10 view of a page cell (kind 0x2004): a painted header with the contract's name and code, up to 16
// section titles as tabs and the neighbouring contracts, above the selected section's text.
#pragma once

#include <cstdint>
#include <string>

#include "info/f10_pages.h"
#include "views/mv_child.h"

class TRichEdit;
class TPopupMenu;
class TMenuItem;
class TSaveDialog;
class TPrintDialog;

// Header geometry: the title columns a form of this width shows (0 to 8); narrower than kF10WideWidth the header
// has a hint line and is 24 pixels taller.
constexpr int kF10WideWidth = 810;
int F10TitleColumns(int formWidth);
// The rich edit's right indent for a text box of this width.
int F10RightIndent(int boxWidth);

// What the F10 view needs of the main window: the check of its "联动(&S)" item. None set: nothing is told.
class F10Services {
  public:
    virtual ~F10Services() = default;
    virtual void ClearLinkedMenuCheck() = 0;
};
F10Services* GetF10Services();
void SetF10Services(F10Services* services);

class TTextForm : public TChildView {
  public:
    TTextForm(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
              PageNode* node);
    ~TTextForm() override;

    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void PrintView() override;
    void OnViewShown() override;
    void FocusView() override;
    void ApplyStyle() override;
    void UpdateHotkeyCaptions() override {}                  // its menu carries no hot keys
    void CollectStocks(EArray<STKMS>* /*list*/) override {}  // the company texts come from files, not quotes
    void OnActivated() override {}                           // the page frames the active cell; the chosen title stays
    void OnDeactivated() override {}
    void RepaintSpeedColumn() override {}            // no speed column
    void SimulatedKeyDown(WORD /*key*/) override {}  // the page's step buttons step charts only
    void CaptureViewState() override {}              // the contract and title live in the attributes
    void ToggleTickChart() override {}               // not a trend
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}

    bool LoadTitles();
    void ShowContent();

    void FormPaint(TObject* sender);
    void FormResize(TObject* sender);
    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void RichEdit1KeyDown(TObject* sender, WORD& key, TShiftState shift);
    void RichEdit1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void PopupMenu1Popup(TObject* sender);
    void NTXTS1Click(TObject* sender);
    void B1Click(TObject* sender);
    void N1Click(TObject* sender);
    void N2Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    TRichEdit* RichEdit1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem *NTXTS1 = nullptr, *B1 = nullptr, *NMVCS11 = nullptr, *N1 = nullptr, *N2 = nullptr, *N6 = nullptr,
              *N5 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;

    F10TitleTable titles{};
    int rightIndent = 0;

    // The neighbours Page Up and Page Down step to.
    STKPTR PreviousContract() const;
    STKPTR NextContract() const;

  protected:
    void WndProc(TMessage& message) override;

  private:
    STKPTR Neighbour(bool forward, int32_t* listIndex) const;
    void StepContract(bool forward);
    void TakeContract(const STKPTR& contract);
    void ReleaseList();
    void SetRightIndent(int indent);
};

// Registers TTextForm with the view factory for kind 0x2004.
void RegisterF10View();
