// TTechForm: the indicator panes: building them, installing an indicator, computing on data and in the deferred
// pass, edited formulas and parameters from elsewhere, and the parameter, reference-line and formula commands.
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/tech_form.h"
#include "charts/tech_render.h"
#include "charts/tech_settings.h"
#include "core/critical_section.h"
#include "core/string_helpers.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_calc.h"
#include "formula/index_editor.h"
#include "formula/index_manager.h"
#include "formula/index_param_file.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "formula/input_text_dlg.h"
#include "formula/leading_number.h"
#include "formula/param_dlg.h"
#include "formula/ref_line_dlg.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"

namespace {

// The whole buffer is zeroed first, so no tail of a longer earlier name stays behind a shorter new
// one. The source must not point into the target, because it would be wiped before it is read.
void CopyName(char (&target)[kNameSize], const char* name) {
    memset(target, 0, sizeof target);
    CopyTextToBuffer(name, target);
}

// Null when there are no view services, so callers test the handle before they post to it.
HWND MainFrame() {
    ViewServices* services = GetViewServices();
    return services ? services->MainWindow() : nullptr;
}

// The chain behind an indicator, cut off so the head can take a new definition.
CVxIndex* Detach(CVxIndex* index) {
    // From here on the caller alone holds the rest and has to link it back or delete it.
    CVxIndex* rest = index->next;
    index->next = nullptr;
    return rest;
}

int Tell(HWND owner, const char* text, UINT icon) {
    return MessageBoxA(owner, text, "提示", MB_TOPMOST | icon);
}

// The buffer WM_INDEX_RELOAD carries: the main frame sends the name on while it handles the message.
char reloadName[16];

}  // namespace

// Arbitrage is not a stored flag: it is read from the first overlay node, which then carries no
// index. An empty overlay list means an ordinary chart.
bool TTechForm::InArbitrage() const {
    return overlays && !overlays->index;
}

// Fills the pane slots from the saved names and calculates nothing. The slots must be empty on
// entry, because each pointer is overwritten without deleting what it held.
void TTechForm::BuildPanes() {
    CVxIndexManager* store = CVxIndexManager::Instance();
    // With a usable saved overlay contract the saved indicator chain of pane 0 is not built. A
    // contract whose market cannot be found does not count as saved.
    const bool overlaysSaved =
        data && !data->overlayContracts[0].EndsList() && GetMarket(data->overlayContracts[0].market);
    for (int i = 0; i < PaneCount(); ++i) {
        panes[i] = new CVxIndex;
        // A reference into the attributes, so a replacement name is written back there and later
        // comparisons with graphNames see the name that was really requested from the store.
        char(&name)[kNameSize] = attr.graphNames[i];
        const char* replacement = i == 0 ? "K" : "VOL";
        if (IndexRightWithheld(name)) CopyName(name, replacement);
        // The wanted name is tried first, then K for the main pane or VOL for a lower one. If both
        // fail the pane keeps its new index, so the pointer is still not null.
        if (!store->CopyIndex(name, panes[i])) {
            CopyName(name, replacement);
            if (!store->CopyIndex(name, panes[i])) {
                AssignChainLineColors(panes[i]);
                continue;
            }
        }
        LoadIndexParams(panes[i], PeriodSlot());
        if (i == 0) {
            // Cleared after the definition and parameters are loaded, so reference lines that came
            // with them do not stay on the main pane.
            panes[0]->refLineCount = 0;
            if (!overlaysSaved && data) {
                CVxIndex* tail = panes[0];
                // The first empty name ends the list. A name the store cannot copy is dropped
                // while tail stays put: from A, an unknown name and B the chain becomes head, A,
                // B.
                for (int k = 0; k < kMaxOverlays && data->overlayNames[k][0]; ++k) {
                    char chained[kNameSize];
                    memcpy(chained, data->overlayNames[k], kNameSize);
                    // A saved name may fill all its bytes, so the terminator is forced before the
                    // name is used as a string.
                    chained[kNameSize - 1] = 0;
                    auto* extra = new CVxIndex;
                    if (!store->CopyIndex(chained, extra)) {
                        delete extra;
                        continue;
                    }
                    LoadIndexParams(extra, PeriodSlot());
                    tail->next = extra;
                    tail = extra;
                }
            }
        }
        // Comes after the chain is linked, because just its head is handed over.
        AssignChainLineColors(panes[i]);
    }
}

// Calculates on the main contract's bars. An index without a name is skipped, a missing bar array
// is passed on as zero bars, and the window handle is null while no window exists.
void TTechForm::ComputeIndex(CVxIndex* index, bool chained, bool incremental) {
    if (!index || !index->name[0]) return;
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    CalcIndex(index, HandleAllocated() ? GetHandle() : nullptr, contractText, static_cast<uint8_t>(type), period,
              nameEntry, bars, bars ? barCount : 0, chained, incremental);
}

// Code, name entry and bars come from the node, but type and period come from the form, so an
// overlay is calculated for the same period as the main contract. A negative agent1 means no data
// source; the calculation then still runs, with zero bars.
void TTechForm::ComputeOverlay(COverlappedStock* node, bool chained, bool incremental) {
    if (!node || !node->index || !node->index->name[0]) return;
    CDataAgent* agent = node->agent1 >= 0 ? GetDataAgent(node->agent1) : nullptr;
    void* buffer = nullptr;
    int n = 0;
    if (agent) agent->GetData(&buffer, &n);
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    CalcIndex(node->index, HandleAllocated() ? GetHandle() : nullptr, node->code, static_cast<uint8_t>(type), period,
              node->nameEntry, static_cast<BarRecord*>(buffer), buffer && n > 0 ? static_cast<uint32_t>(n) : 0, chained,
              incremental);
}

// Recalculates what a data change touches. A null contract stands for a change of everything and
// counts as the main contract; any other contract reaches just the indicators that reference it
// and the overlays that show it.
void TTechForm::CalcIndicators(const STKPTR* changed, bool incremental) {
    const STKPTR main = attr.contract.Get();
    const bool isMain = !changed || (changed->market == main.market && changed->index == main.index);
    if (InArbitrage()) {
        // In arbitrage the main pane depends on two contracts, so a change of either the main one
        // or the first overlay's recalculates it.
        const bool leg = changed && overlays && changed->ToInt() == overlays->contract.ToInt();
        if (!changed || isMain || leg) ComputeArbitrage();
    } else {
        if (isMain) {
            ComputeIndex(panes[0], false, incremental);
            // The chain on pane 0 takes part only when no contracts are overlaid, and an
            // incremental pass leaves it to DeferredCalc.
            if (!overlays && !incremental)
                for (CVxIndex* c = panes[0] ? panes[0]->next : nullptr; c; c = c->next) ComputeIndex(c, false, false);
        } else if (panes[0]) {
            // This branch is reached only with a non-null contract, since null sets isMain, so the
            // dereference needs no test of its own.
            if (panes[0]->ReferencesContract(*changed, false)) ComputeIndex(panes[0], false, incremental);
            if (!overlays && !incremental)
                for (CVxIndex* c = panes[0]->next; c; c = c->next)
                    if (c->ReferencesContract(*changed, false)) ComputeIndex(c, false, false);
        }
        // A change of the main contract alone leaves the overlays as they are, because they are
        // calculated from their own bars.
        if (!changed || !isMain)
            for (COverlappedStock* node = overlays; node; node = node->next)
                if (!changed || node->contract.ToInt() == changed->ToInt()) ComputeOverlay(node, false, incremental);
    }
    // An incremental pass stops before the lower panes; DeferredCalc brings them up to date when
    // recomputeAll is set.
    if (incremental) return;
    // isMain is tested before the contract is dereferenced, which keeps a null contract from being
    // read here.
    for (int i = 1; i < PaneCount(); ++i)
        for (CVxIndex* c = panes[i]; c; c = c->next)
            if (isMain || c->ReferencesContract(*changed, false)) ComputeIndex(c, false, false);
}

// Repaints only when the deferred pass has calculated something.
void TTechForm::DeferredCompute() {
    if (DeferredCalc()) {
        Invalidate(ChartDirty::Picture);
    }
}

// Serves two separate requests: recomputeAll updates the chain and the lower panes incrementally,
// recomputeFlagged recalculates from scratch the indicators that carry the whole-recompute flag.
// With both set the full calculation runs last, so its results are the ones that stay.
bool TTechForm::DeferredCalc() {
    bool computed = false;
    if (recomputeAll) {
        // Cleared before the work, so a request raised while it runs is kept for the next pass.
        recomputeAll = false;
        if (!overlays)
            for (CVxIndex* c = panes[0] ? panes[0]->next : nullptr; c; c = c->next) ComputeIndex(c, false, true);
        // Just the head of each lower pane is passed, with chained set, whereas the walks over a
        // chain clear it and pass each member.
        for (int i = 1; i < PaneCount(); ++i) ComputeIndex(panes[i], true, true);
        computed = true;
    }
    if (recomputeFlagged) {
        recomputeFlagged = false;
        auto whole = [&](CVxIndex* c) {
            if (c && (c->flags & kIndexWholeRecompute)) {
                ComputeIndex(c, false, false);
                computed = true;
            }
        };
        // In arbitrage the main pane is filled by ComputeArbitrage, so its index is left out of
        // this pass.
        if (!InArbitrage()) {
            whole(panes[0]);
            if (overlays) {
                for (COverlappedStock* node = overlays; node; node = node->next)
                    if (node->index && (node->index->flags & kIndexWholeRecompute)) {
                        ComputeOverlay(node, false, false);
                        computed = true;
                    }
            } else {
                for (CVxIndex* c = panes[0] ? panes[0]->next : nullptr; c; c = c->next) whole(c);
            }
        }
        for (int i = 1; i < PaneCount(); ++i)
            for (CVxIndex* c = panes[i]; c; c = c->next) whole(c);
    }
    return computed;
}

// Installs an indicator where its placement flags send it: 1 appends to the main pane's chain, 2
// replaces the main indicator, anything else goes to a lower pane. Unknown and withheld names
// return before anything is changed.
void TTechForm::ApplyIndicator(const char* name, bool compute) {
    CVxIndexManager* store = CVxIndexManager::Instance();
    const CVxIndex* definition = name ? store->FindIndex(name) : nullptr;
    if (!definition) return;
    if (IndexRightWithheld(name)) {
        MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, "您没有使用此指标的权限。  ", "警告",
                    MB_TOPMOST | MB_ICONWARNING);
        return;
    }
    const int slot = PeriodSlot();
    switch (definition->flags & kIndexPlacementMask) {
        case 1: {
            if (!panes[0]) break;
            CVxIndex* tail = panes[0];
            bool present = false;
            // The walk does two jobs: it looks for the name among the chained indicators and
            // leaves tail on the last one for the append.
            for (CVxIndex* c = panes[0]->next; c; c = c->next) {
                if (SameIndexName(c->name, name)) present = true;
                tail = c;
            }
            if (present) break;
            // Remembers that MA accompanies K, so that case 2 can add it again when the main pane
            // returns to K.
            if (SameIndexName(name, "MA") && SameIndexName(panes[0]->name, "K")) WriteChartMaOnK(true);
            auto* added = new CVxIndex;
            tail->next = added;
            if (store->CopyIndex(name, added)) {
                LoadIndexParams(added, slot);
                if (compute) ComputeIndex(added, true, false);
            }
            AssignChainLineColors(panes[0]);
            if (compute) {
                Invalidate(ChartDirty::Picture);
            }
            break;
        }
        case 2: {
            if (InArbitrage() || SameIndexName(name, attr.graphNames[0])) break;
            CopyName(attr.graphNames[0], name);
            if (panes[0]) {
                // The chained indicators outlive a change of the main one: they are set aside, the
                // head is refilled and calculated alone, then they are linked back.
                CVxIndex* rest = Detach(panes[0]);
                if (store->CopyIndex(name, panes[0])) {
                    LoadIndexParams(panes[0], slot);
                    if (compute) ComputeIndex(panes[0], false, false);
                }
                panes[0]->next = rest;
                AssignChainLineColors(panes[0]);
                // Must follow the relinking, so that the nested call finds the whole chain and can
                // notice an MA that is already in it.
                if (ChartMaOnK && SameIndexName(name, "K")) ApplyIndicator("MA", compute);
            }
            // Carried from node to node: each overlay starts with the colour the previous call
            // returned instead of starting over.
            uint32_t colour = 4;
            for (COverlappedStock* node = overlays; node; node = node->next) {
                if (!node->index) continue;
                // The overlays show the same indicator as the main pane, so each node's index
                // takes the new definition too.
                if (store->CopyIndex(name, node->index)) {
                    LoadIndexParams(node->index, slot);
                    if (compute) ComputeOverlay(node, true, false);
                }
                colour = AssignOverlayColours(node->index, colour);
            }
            if (compute) {
                Invalidate(ChartDirty::Picture);
            }
            break;
        }
        default: {
            // No lower pane is active yet, so pane 1 is created for the indicator and made the
            // active one.
            if (activeSubPane == 0) {
                if (PaneCount() >= kMaxChartPanes) break;
                CopyName(attr.graphNames[1], name);
                delete panes[1];
                panes[1] = new CVxIndex;
                if (store->CopyIndex(name, panes[1])) {
                    LoadIndexParams(panes[1], slot);
                    if (compute) ComputeIndex(panes[1], true, false);
                    AssignChainLineColors(panes[1]);
                }
                attr.graphCount = 2;
                activeSubPane = 1;
                // The two shares add up to 1 and are set before LayoutPlot, so that the layout can
                // work with the new split.
                paneRatios[0] = 0.6;
                paneRatios[1] = 0.4;
                memcpy(keptRatios, paneRatios, sizeof keptRatios);
                if (HandleAllocated()) LayoutPlot();
                if (compute) {
                    Invalidate(ChartDirty::Picture);
                }
            } else if (panes[activeSubPane] && !SameIndexName(panes[activeSubPane]->name, name)) {
                CVxIndex* pane = panes[activeSubPane];
                CopyName(attr.graphNames[activeSubPane], name);
                // Until it is linked back, this local is the sole holder of the rest of the pane's
                // chain.
                CVxIndex* rest = Detach(pane);
                if (store->CopyIndex(name, pane)) {
                    LoadIndexParams(pane, slot);
                    if (compute) ComputeIndex(pane, false, false);
                    pane->next = rest;
                    AssignChainLineColors(pane);
                } else {
                    delete rest;
                }
                if (compute) {
                    Invalidate(ChartDirty::Picture);
                }
            }
            break;
        }
    }
    // Also reached when a case breaks off without a change, such as for an indicator already
    // present. Posting lets this method finish before the main frame handles the message.
    if (HWND frame = MainFrame()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

// Refreshes the panes and overlays that show the named indicator after its definition has changed
// in the store. At most one match is refreshed in each pane, and nothing is repainted when the
// name is not shown.
void TTechForm::ReloadIndicatorByName(const char* name) {
    if (!name) return;
    CVxIndexManager* store = CVxIndexManager::Instance();
    const int slot = PeriodSlot();
    bool matched = false;
    for (int i = 0; i < PaneCount(); ++i) {
        CVxIndex* from = panes[i];
        // In arbitrage the head of pane 0 holds calculated spread data rather than a store
        // definition in use, so the search starts behind it.
        if (i == 0 && InArbitrage() && from) from = from->next;
        for (CVxIndex* c = from; c; c = c->next) {
            if (!SameIndexName(c->name, name)) continue;
            matched = true;
            // The index object itself is kept and refilled, so the pointers leading to it stay
            // valid; the rest is linked back before the calculation, which runs with chained set.
            CVxIndex* rest = Detach(c);
            if (store->CopyIndex(name, c)) {
                LoadIndexParams(c, slot);
                c->next = rest;
                ComputeIndex(c, true, false);
            } else {
                delete rest;
            }
            break;
        }
        if (!(i == 0 && InArbitrage()) && panes[i]) AssignChainLineColors(panes[i]);
    }
    if (!InArbitrage()) {
        for (COverlappedStock* node = overlays; node; node = node->next) {
            if (!node->index || !SameIndexName(node->index->name, name)) continue;
            matched = true;
            if (store->CopyIndex(name, node->index)) {
                LoadIndexParams(node->index, slot);
                ComputeOverlay(node, true, false);
            }
        }
    }
    if (matched) {
        Invalidate(ChartDirty::Picture);
    }
}

// Takes over parameters saved elsewhere. Period 0 means all periods: a form in slot 3 reacts to 0
// and 3 and ignores 5.
void TTechForm::SyncIndicatorParams(LPARAM period) {
    if (InArbitrage()) return;
    if (period != 0 && period != PeriodSlot()) return;
    for (int i = 0; i < PaneCount(); ++i) {
        if (!panes[i]) continue;
        LoadIndexParams(panes[i], PeriodSlot());
        ComputeIndex(panes[i], true, false);
    }
    for (COverlappedStock* node = overlays; node; node = node->next) {
        if (!node->index) continue;
        LoadIndexParams(node->index, PeriodSlot());
        ComputeOverlay(node, true, false);
    }
    Invalidate(ChartDirty::Picture);
}

// The main indicator comes first, then the overlays, the chain and the lower panes. A selected
// overlay yields the main pane's index, because the overlays share its parameters and definition.
// Null means either no selection or the arbitrage pane.
CVxIndex* TTechForm::SelectedIndicator() const {
    if (panes[0] && panes[0]->selected) return InArbitrage() ? nullptr : panes[0];
    if (!InArbitrage())
        for (COverlappedStock* node = overlays; node; node = node->next)
            if (node->index && node->index->selected) return panes[0];
    if (!overlays)
        for (CVxIndex* c = panes[0] ? panes[0]->next : nullptr; c; c = c->next)
            if (c->selected) return c;
    for (int i = 1; i < PaneCount(); ++i)
        for (CVxIndex* c = panes[i]; c; c = c->next)
            if (c->selected) return c;
    return nullptr;
}

void TTechForm::N3Click(TObject*) {
    HWND owner = HandleAllocated() ? GetHandle() : nullptr;
    // Tested before SelectedIndicator, whose null result could not tell the arbitrage pane from a
    // missing selection.
    if (panes[0] && panes[0]->selected && InArbitrage()) {
        Tell(owner, "套利分析无需设置参数。  ", MB_ICONINFORMATION);
        return;
    }
    CVxIndex* index = SelectedIndicator();
    if (!index) {
        Tell(owner, "请先选中要修改参数的指标。  ", MB_ICONINFORMATION);
        return;
    }
    auto* dialog = new TIndexParamDlg(index, this, PeriodSlot());
    const bool ok = RunModal(dialog);
    bool changed = false;
    // Read before the dialog is deleted, because the choice is still needed for saving and for the
    // message.
    const bool allPeriods = dialog->CheckBox1->GetChecked();
    if (ok) {
        // Caps the loop at 16 edit fields, however many parameters the index reports.
        const uint32_t count = index->paramCount < 16 ? index->paramCount : 16;
        for (uint32_t i = 0; i < count; ++i) {
            const double v = ReadLeadingNumber(dialog->Edits[i]->GetText().c_str());
            CVxIndexParam p = index->params[i];
            // Out-of-range input is ignored and the old value stays. With a range of 1 to 100 and
            // a present value of 5, an entry of 20 is taken, while 0 and 5 change nothing.
            if (v != p.value && v >= p.minimum && v <= p.maximum) {
                p.value = v;
                index->SetParam(i, p);
                changed = true;
            }
        }
    }
    delete dialog;
    // Confirming without a new value still goes on when all periods are ticked, since the present
    // values then have to be saved for the other periods.
    if (!ok || (!changed && !allPeriods)) return;
    SaveIndexParams(index, allPeriods ? 0 : PeriodSlot());
    // The main indicator's values are copied to each overlay's index before it is calculated,
    // which keeps the main contract and the overlays comparable.
    if (index == panes[0]) {
        for (COverlappedStock* node = overlays; node; node = node->next) {
            if (!node->index) continue;
            for (uint32_t i = 0; i < index->paramCount && i < 16; ++i) node->index->SetParam(i, index->params[i]);
            ComputeOverlay(node, false, false);
        }
    }
    ComputeIndex(index, false, false);
    Invalidate(ChartDirty::Picture);
    if (HWND frame = MainFrame())
        PostMessageA(frame, WM_KLINE_SYNC, reinterpret_cast<WPARAM>(this), allPeriods ? 0 : PeriodSlot());
}

// Reference lines do not enter the calculation, so confirming the dialog leads to a save and a
// repaint without recalculating.
void TTechForm::R3Click(TObject*) {
    if (!panes[0]) return;
    auto* dialog = new TIndexRefLineDlg(panes[0], this);
    const bool ok = RunModal(dialog);
    delete dialog;
    if (!ok) return;
    SaveRefLines();
    Invalidate(ChartDirty::Picture);
}

// Edits the store's definition rather than the pane's copy. The panes take the change later,
// through the reload message.
void TTechForm::F1Click(TObject*) {
    HWND owner = HandleAllocated() ? GetHandle() : nullptr;
    if (panes[0] && panes[0]->selected && InArbitrage()) {
        Tell(owner, "套利分析的公式不可修改。  ", MB_ICONINFORMATION);
        return;
    }
    CVxIndex* selected = SelectedIndicator();
    if (!selected) {
        Tell(owner, "请先选中要修改的指标。  ", MB_ICONINFORMATION);
        return;
    }
    // These indicators are turned away by name, before the store is locked or a question is asked.
    for (const char* fixed : {"K", "TWR", "BAR", "OX"}) {
        if (SameIndexName(selected->name, fixed)) {
            char text[64];
            snprintf(text, sizeof text, "指标 %s 不可修改。  ", selected->name);
            Tell(owner, text, MB_ICONWARNING);
            return;
        }
    }
    CVxIndexManager* store = CVxIndexManager::Instance();
    // The save thread must not write the store while its dialogs run.
    EAutoLock guard(store->Lock());
    // Looked up again by name, because the selected index is the pane's own copy and an edit of it
    // would not reach the store.
    CVxIndex* definition = store->FindIndex(selected->name);
    bool go = definition != nullptr;
    if (go && (definition->flags & kIndexSystem))
        go = MessageBoxA(owner, "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ",
                         "确认", MB_TOPMOST | MB_ICONQUESTION | MB_YESNO) == IDYES;
    if (go && (definition->flags & kIndexProtected)) {
        InputTextPrompt prompt(this);
        // The earlier values are kept and put back afterwards, so a state that was already set
        // before the prompt survives it.
        const uint8_t hotKeys = HotKeysBlocked, modal = ModalDialogActive;
        HotKeysBlocked = 1;
        ModalDialogActive = 1;
        // A wrong entry asks again; the loop ends on a match or on cancelling, which also gives up
        // the edit.
        for (;;) {
            std::string typed;
            if (!prompt.Prompt("输入密码", "请输入指标公式的密码:", nullptr, nullptr, true, 31, &typed)) {
                go = false;
                break;
            }
            const bool match = SameIndexName(typed.c_str(), definition->password);
            // Overwrites the typed password before the string is released.
            typed.assign(typed.size(), '\0');
            if (match) break;
        }
        HotKeysBlocked = hotKeys;
        ModalDialogActive = modal;
    }
    if (go) {
        auto* editor = new TIndexEditorDlg(this);
        editor->SetIndex(definition);
        if (RunModal(editor)) {
            // Has to be decided before CopyDefinition, after which the old definition is gone and
            // both sides would be equal.
            const bool changed = ChangesComputation(*definition, editor->index);
            CVxIndex::CopyDefinition(definition, &editor->index);
            store->SaveAsync();
            if (changed) {
                // The posted message is handled after this method has returned, so the name must
                // lie in storage that outlives it; a local buffer would be gone by then.
                CopyName(reloadName, definition->name);
                if (HWND frame = MainFrame())
                    PostMessageA(frame, WM_INDEX_RELOAD, reinterpret_cast<WPARAM>(reloadName), 0);
            }
        }
        delete editor;
    }
}
