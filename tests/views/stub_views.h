// Stub views registered for the kinds the page makes: each takes its attributes as a real view does, records the
// contracts it is told and can hand a step list over; the quote-board stub builds one from its rows.
#pragma once

#include <cstring>
#include <vector>

#include "views/contract_step_list.h"
#include "tests/shared/quiet_view.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"

namespace vxtest {

// Puts stub views behind the same registration table the page creates its views from. StubClasses
// registers a MakeStub constructor for each kind asked for; when the page calls one, StubView
// fills its attributes, then records commands, dates and toggles in public fields for a test to
// read. Views of the registered kinds can be made only while the StubClasses object lives, as its
// destructor empties their entries.
class StubView : public QuietView<TChildView> {
  public:
    StubView(TMultiViewMain* page, ViewKind kind, uint8_t newsList, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
             EArray<VIEW_ATTR_15>* history, PageNode* node)
        : QuietView<TChildView>(page, initial, cellData, history, node), newsList(newsList) {
        // Attributes passed in win over the registered kind, which matters only when the pointer
        // is null.
        if (initial)
            attr = *initial;
        else
            InitViewAttr(kind, attr);
        madeWithAttributes = initial != nullptr;
    }
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        // Only ShowContract adds to told, but every command overwrites lastA and lastB.
        if (code == ViewCommand::ShowContract) told.push_back(contract.ToInt());
        lastA = a, lastB = b;
        return 0;
    }
    bool HandOverStepList(uint32_t& id, int32_t& index) override {
        if (attr.kind != ViewKind::QuoteBoard) return TChildView::HandOverStepList(id, index);
        id = NewContractStepList(rows.data(), static_cast<int32_t>(rows.size()));
        index = currentRow;
        // An id of 0 means no list was made; id and index have been written by then even so.
        return id != 0;
    }
    void ToggleTickChart() override {
        // The XOR flips one bit and keeps the others: 0 becomes 8, then 0 again.
        attr.modeBits ^= 8;
        ++toggles;
    }
    void ShowTrendOfDate(uint32_t date) override { shownDate = date; }
    void CaptureViewState() override { ++captures; }

    uint8_t newsList;
    bool madeWithAttributes = false;
    std::vector<uint32_t> told;
    int32_t lastA = 0, lastB = 0;
    std::vector<STKPTR> rows;
    int32_t currentRow = 0;
    int toggles = 0;
    uint32_t shownDate = 0;
    int captures = 0;
};

// The constructor's parameters carry no kind, so the template argument fixes it, giving each kind
// its own function to register.
template <ViewKind K>
TMultiViewChild* MakeStub(TMultiViewMain* page, uint8_t newsList, const VIEW_ATTR_15* a, MVCDATA_16* d,
                          EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new StubView(page, K, newsList, a, d, h, n);
}

// Registers stubs for the given kinds while alive; every other kind has no class.
class StubClasses {
  public:
    explicit StubClasses(std::vector<ViewKind> kinds) : kinds_(kinds) {
        for (ViewKind k : kinds) RegisterViewClass(k, Maker(k));
    }
    ~StubClasses() {
        // Null marks a kind as having no class; a constructor registered before this object is not
        // brought back.
        for (ViewKind k : kinds_) RegisterViewClass(k, nullptr);
    }
    static ViewConstructor Maker(ViewKind k) {
        switch (k) {
            case ViewKind::Trend:
                return MakeStub<ViewKind::Trend>;
            case ViewKind::KLine:
                return MakeStub<ViewKind::KLine>;
            case ViewKind::RankBoard:
                return MakeStub<ViewKind::RankBoard>;
            case ViewKind::QuoteBoard:
                return MakeStub<ViewKind::QuoteBoard>;
            case ViewKind::News:
                return MakeStub<ViewKind::News>;
            case ViewKind::F10Text:
                return MakeStub<ViewKind::F10Text>;
            default:
                return MakeStub<ViewKind::OptionTBoard>;
        }
    }

  private:
    std::vector<ViewKind> kinds_;
};

// ViewKind::Blank is left out, so a Blank view never comes from a stub.
inline std::vector<ViewKind> AllKinds() {
    return {ViewKind::Trend, ViewKind::KLine,   ViewKind::RankBoard,   ViewKind::QuoteBoard,
            ViewKind::News,  ViewKind::F10Text, ViewKind::OptionTBoard};
}

}  // namespace vxtest
