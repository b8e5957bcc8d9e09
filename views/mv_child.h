// TMultiViewChild: a cell of a page, blank or the base of every view in it (its attributes, cell data, attribute
// history, command box, request ids, flags and the cell popup menu), with the ten view operations through which
// the main frame and the page reach whatever the cell shows; TChildView, the base of the data views.
#pragma once

#include <cstdint>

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

    // The view operations.
    virtual int32_t ViewCommand(int32_t code, const STKPTR& contract, int32_t a, int32_t b);
    virtual void PrintView() {}
    virtual void OnViewShown() {}
    virtual void ApplyStyle();
    virtual void CollectStocks(EArray<STKMS>* /*list*/) {}
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void UpdateHotkeyCaptions() {}
    virtual void LinkToOrderPanel();
    virtual void SyncMainToolbar();
    // The quote board's speed column after a speed reply for this cell.
    virtual void RepaintSpeedColumn() {}
    // A key the page's step buttons simulate on a chart, with Shift held.
    virtual void SimulatedKeyDown(WORD /*key*/) {}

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

class TChildView : public TMultiViewChild {
  public:
    TChildView(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
               PageNode* node);
    int32_t textZoom = 1;
};
