// TMultiViewChild: a cell of a page, blank or the base of every view in it (its attributes, cell data, attribute
// history, command box, request ids, flags and the cell popup menu), with the ten view operations through which
// the main frame and the page reach whatever the cell shows; TChildView, the base of the data views.
#pragma once

#include <cstdint>

#include "views/view_command.h"
#include "core/earray.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "views/view_attr.h"

class TMultiViewMain;
class TMVCmdBox;
struct PageNode;

// The text a blank cell shows, and its rectangle before measuring (left 15, top 15, bottom 40).
extern const char kBlankCellHint[];
RECT BlankHintRect(int clientWidth);

class TMultiViewChild : public TForm {
  public:
    TMultiViewChild(TMultiViewMain* owner, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history, PageNode* node);
    ~TMultiViewChild() override;

    // The view operations. The ones without a body are each view's to answer: a cell that has nothing to do for one
    // says so in its own override, so a frame command never lands on an empty default. A command a view does not
    // take is answered 0, by the view handing it to this base.
    virtual int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) = 0;
    virtual void PrintView() = 0;
    virtual void OnViewShown() = 0;
    virtual void ApplyStyle();
    virtual void CollectStocks(EArray<STKMS>* list) = 0;
    virtual void OnActivated() = 0;
    virtual void OnDeactivated() = 0;
    // Gives the keyboard to the view: to the control that takes its keys, the cell's own window when it has none.
    virtual void FocusView();
    virtual void UpdateHotkeyCaptions() = 0;
    virtual void LinkToOrderPanel();
    virtual void SyncMainToolbar();
    // The quote board's speed column after a speed reply for this cell.
    virtual void RepaintSpeedColumn() = 0;
    // A key the page's step buttons simulate on a chart, with Shift held.
    virtual void SimulatedKeyDown(WORD key) = 0;
    // The live state the view keeps outside its records (a board's top row, blocks and columns, a chart's panes and
    // indicators), copied into the attributes and the cell data before the view is replaced or its page saved.
    virtual void CaptureViewState() = 0;
    // The step list the next view of the cell takes (id, index of the current contract): a chart or F10 view its own,
    // a quote board a new list of its rows, an option T-board its options. False when the view has none.
    virtual bool HandOverStepList(uint32_t& id, int32_t& index);
    // A trend view: between the minute trend and the tick chart in place; the minute trend of a packed date.
    virtual void ToggleTickChart() = 0;
    virtual void ShowTrendOfDate(uint32_t packedDate) = 0;
    bool ShowsTickChart() const { return (attr.modeBits & 8) != 0; }

    void Activate();
    HWND PageWindow() const;
    ViewKind Kind() const { return attr.kind; }

    void FormPaint(TObject* sender);
    void FormResize(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void MVCPM1Popup(TObject* sender);

    TPopupMenu* MVCPM1;
    TMenuItem *NMVCShift, *NMVCReport, *N1TStlReport, *NS1, *NMVCTick, *NMVCMin, *NMVCDay, *NS2, *NMVCBG, *NMVCNEWS,
        *NMVCWeb, *NMVCS1, *NMVCZoom, *NMVCSplit, *NHMVCSplit, *NVMVCSplit, *NMVCClose;

    uint8_t tracking = 0;
    int32_t requestBase = 0;
    uint8_t active = 0;
    uint8_t zoomed = 0;
    PageNode* node;
    TMultiViewMain* owner;
    TMVCmdBox* cmdBox = nullptr;
    VIEW_ATTR_15 attr;
    uint8_t linked = 0;
    EArray<VIEW_ATTR_15>* history;
    MVCDATA_16* data;
    uint8_t shown = 0;

    // The program-wide counter of request ids; every cell takes 16.
    static int32_t NextRequestId;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    void PostToPage(UINT message);
};

// A cell that shows no view: a blank cell, or one whose view's class could not be made (it keeps the attributes it
// was given, so the page saves them unchanged).
class TBareCell final : public TMultiViewChild {
  public:
    using TMultiViewChild::TMultiViewChild;
    // A blank cell takes no command.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        return TMultiViewChild::ViewCommand(code, contract, a, b);
    }
    void PrintView() override {}                             // nothing shown, nothing to print
    void OnViewShown() override {}                           // the hint is painted by the cell itself
    void CollectStocks(EArray<STKMS>* /*list*/) override {}  // no contracts shown
    void OnActivated() override {}  // the page frames the active cell; nothing of the cell's own changes
    void OnDeactivated() override {}
    void UpdateHotkeyCaptions() override {}          // the cell menu's captions carry no hot keys
    void RepaintSpeedColumn() override {}            // no speed column
    void SimulatedKeyDown(WORD /*key*/) override {}  // no chart to step
    void CaptureViewState() override {}              // its state is all in its attributes
    void ToggleTickChart() override {}               // not a trend
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}
};

class TChildView : public TMultiViewChild {
  public:
    TChildView(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
               PageNode* node);
    int32_t textZoom = 1;
};
