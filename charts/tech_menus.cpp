// TTechForm: the menu commands (pane count, side panel, axis modes, inversion, overlays and arbitrage through the
// picker, the indicator list, the interval statistics, display options), the choice of popup, the zone menu of a
// rubber band and the overlay link's quick menu.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "charts/chart_services.h"
#include "charts/display_property.h"
#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "charts/menu_item.h"
#include "charts/tech_form.h"
#include "charts/tech_render.h"
#include "charts/tech_host.h"
#include "charts/tech_settings.h"
#include "charts/zone_stat.h"
#include "core/config_manager.h"
#include "core/critical_section.h"
#include "core/refer_mgr.h"
#include "core/string_helpers.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_calc.h"
#include "formula/index_manager.h"
#include "formula/index_param_file.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"
#include "views/view_dialogs.h"

namespace {

// One statistics dialog across all charts.
TZoneStatDlg* OpenZoneStat = nullptr;

// Indexed by pane number and used when N7Click adds panes: growing from 1 to 3 panes takes entries
// 1 and 2, VOL and MACD.
const char* const kDefaultPaneNames[kMaxChartPanes] = {"K", "VOL", "MACD", "AMOUNT", "RSI", "DMA"};

HWND MainFrameWindow() {
    ViewServices* services = GetViewServices();
    return services ? services->MainWindow() : nullptr;
}

void PostSubscriptionUpdate() {
    // Without a frame nothing is posted, because PostMessage with a null window would put the
    // message in the thread's own queue.
    if (HWND frame = MainFrameWindow()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

void ClearSelected(CVxIndex* index) {
    for (; index; index = index->next) index->selected = 0;
}

// Market and index together identify a contract here; no other field takes part in the comparison.
bool SameStock(const STKPTR& a, const STKPTR& b) {
    return a.market == b.market && a.index == b.index;
}

}  // namespace

// Completes the popup menus in code: creates the missing items, moves existing ones into order and
// connects the handlers. Several handlers serve more than one item and tell them apart by Tag, so
// the tags set here are part of their contract.
void TTechForm::BuildCommandMenus() {
    auto item = [this](TMenuItem* parent, const char* caption, int tag, std::function<void(TObject*)> click) {
        return AddMenuItem(this, parent, caption, tag, std::move(click));
    };
    TMenuItem* root = PopupMenu1->GetItems();
    // The item is removed before the anchor's index is read, so the index is right for the
    // shortened list. Repeated calls with the same anchor keep the order of the calls: N29, D1,
    // N20, NZoneStat, NLine, then Nanaly.
    auto insertBefore = [root](TMenuItem* anchor, TMenuItem* it) {
        root->Remove(it);
        root->Insert(root->IndexOf(anchor), it);
    };
    N29 = item(root, "商品叠加      Ctrl+O", 0, [this](TObject* s) { N29Click(s); });
    insertBefore(Nanaly, N29);
    D1 = item(root, "叠加坐标(&D)", 0, nullptr);
    insertBefore(Nanaly, D1);
    // SetOverlayAxis relies on these tags: 0 is the relative axis, 1 the absolute one.
    R1 = item(D1, "相对坐标(&R)", 0, [this](TObject* s) { R1Click(s); });
    R2 = item(D1, "绝对坐标(&A)", 1, [this](TObject* s) { R1Click(s); });
    for (TMenuItem* radio : {R1, R2}) radio->SetRadioItem(true), radio->SetGroupIndex(4);
    R1->SetChecked(true);
    N20 = item(root, "套利分析      Ctrl+A", 0, [this](TObject* s) { N20Click(s); });
    insertBefore(Nanaly, N20);
    NZoneStat = item(root, "区间统计(&Q)", 0, [this](TObject* s) { NZoneStatClick(s); });
    insertBefore(Nanaly, NZoneStat);
    NLine = item(root, "画线工具      Alt+F12", 0, [this](TObject* s) { NLineClick(s); });
    insertBefore(Nanaly, NLine);

    // The analysis submenu in its order: axis modes, inversion, delete, parameters, reference lines, manager,
    // then the indicator groups after the last separator.
    Nanaly->Remove(N3);
    Nanaly->Remove(R3);
    C1 = item(Nanaly, "坐标(&C)", 0, nullptr);
    // The tags 0, 1 and 2 are the modes that SetValueAxis expects. These radio items use group 5,
    // apart from group 4 of the overlay axis, so that checking one set does not clear the other.
    V1 = item(C1, "数值坐标(&V)", 0, [this](TObject* s) { V1Click(s); });
    P1 = item(C1, "百分比坐标(&P)", 1, [this](TObject* s) { V1Click(s); });
    L1 = item(C1, "对数坐标(&L)", 2, [this](TObject* s) { V1Click(s); });
    L1->SetVisible(false);
    for (TMenuItem* radio : {V1, P1, L1}) radio->SetRadioItem(true), radio->SetGroupIndex(5);
    V1->SetChecked(true);
    N36 = item(Nanaly, "坐标反转(&E)", 0, nullptr);
    N36->OnClick = [this](TObject* s) { N36Click(s); };
    N37 = item(N36, "启用          Ctrl+R", 0, [this](TObject* s) { N37Click(s); });
    N39 = item(N36, "反转副图(&S)", 0, [this](TObject* s) { N39Click(s); });
    N39->SetChecked(true);
    EraseIdx = item(Nanaly, "删除指标(&D)", 0, [this](TObject* s) { EraseIdxClick(s); });
    EraseIdx->SetVisible(false);
    N3->SetCaption("指标参数(&P)");
    Nanaly->Add(N3);
    Nanaly->Add(R3);
    N30 = item(Nanaly, "指标管理      Ctrl+F", 0, [this](TObject* s) { N30Click(s); });
    // PopupMenu1Popup looks for the last separator in this submenu and deletes everything behind
    // it. A permanent item must therefore be added before this one.
    N15 = item(Nanaly, "-", 0, nullptr);

    // The six items share one handler, which reads the wanted number of panes from Tag.
    for (TMenuItem* count : {N7, N8, N9, N10, N18, N19}) count->OnClick = [this](TObject* s) { N7Click(s); };
    N7->Tag = 1, N8->Tag = 2, N9->Tag = 3, N10->Tag = 4;
    NProperty->OnClick = [this](TObject* s) { NPropertyClick(s); };
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    D2->OnClick = [this](TObject* s) { EraseIdxClick(s); };

    DelPopMenu = new TPopupMenu(this);
    DelPopMenu->SetAutoPopup(false);
    DelLine = item(DelPopMenu->GetItems(), "删除画线(&E)", -1, nullptr);
    A1 = item(DelPopMenu->GetItems(), "全部删除(&A)", 0, nullptr);
    N35 = item(DelPopMenu->GetItems(), "画线属性(&P)", 0, nullptr);
}

// Changes the number of panes to the item's Tag. Shrinking deletes the surplus panes with their
// drawn lines, growing fills the new ones with default indicators; both then share the layout
// reset at the end.
void TTechForm::N7Click(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || item->Tag < 1 || item->Tag > kMaxChartPanes) return;
    const int target = static_cast<int>(item->Tag);
    item->SetChecked(true);
    const int current = PaneCount();
    if (target < current) {
        // Runs from the last pane downwards and removes a pane's lines before its indicators. The
        // line file is written once, after the loop, rather than for each pane.
        for (int i = current - 1; i >= target; --i) {
            DeletePaneLines(i);
            delete panes[i];
            panes[i] = nullptr;
        }
        SaveLines();
    } else {
        CVxIndexManager* store = CVxIndexManager::Instance();
        for (int i = current; i < target; ++i) {
            CopyTextToBuffer(kDefaultPaneNames[i], attr.graphNames[i]);
            delete panes[i];
            panes[i] = new (std::nothrow) CVxIndex;
            // If the indicator cannot be copied from the store, the pane still counts towards the
            // new total but gets no parameters, results or colours.
            if (!panes[i] || !store->CopyIndex(attr.graphNames[i], panes[i])) continue;
            LoadIndexParams(panes[i], PeriodSlot());
            ComputeIndex(panes[i], true, false);
            AssignChainLineColors(panes[i]);
        }
    }
    attr.graphCount = static_cast<uint32_t>(target);
    // Keeps the active sub-pane within the new count. Going from 1 pane to 3 moves it from 0 to 2;
    // going from 4 to 2 with pane 3 active moves it to 1.
    if ((activeSubPane == 0 && target > 1) || activeSubPane >= target) activeSubPane = target - 1;
    subPaneMaximised = false;
    // The ratios start afresh for the new count, and keptRatios gets the same values so that no
    // proportions of the old layout survive there.
    InitialPaneRatios(target, nullptr, paneRatios);
    memcpy(keptRatios, paneRatios, sizeof keptRatios);
    LayoutPlot();
    Invalidate(ChartDirty::Picture);
}

void TTechForm::EraseIdxClick(TObject*) {
    if (!HandleAllocated()) return;
    // Deletion is left to the handling of the Delete key, so menu and keyboard take the same path.
    // The messages are posted, so this handler returns before they are processed.
    PostMessageA(GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
    PostMessageA(GetHandle(), WM_KEYUP, VK_DELETE, 0);
}

namespace {

// The picker in its overlay (1) or arbitrage (2) mode, under the modal guard; true when a known contract was chosen.
bool PickSecondContract(TTechForm* chart, int mode, STKPTR& chosen, PickerChoices& choices) {
    ContractPicker* picker = GetContractPicker();
    // An open picker is not entered a second time; the caller sees the same false as for a
    // cancelled choice.
    if (!picker || picker->IsOpen()) return false;
    DialogHold hold(DialogHold::ModalOnly);
    const bool ok =
        picker->PickWithChoices(chart, chart->attr.blockShown, chart->attr.contract.Get(), chosen, mode, choices);
    // Confirming the picker is not enough: the contract must also resolve to a name entry, so
    // callers can use chosen without checking it again.
    return ok && GetNameItem(chosen);
}

}  // namespace

void TTechForm::N29Click(TObject*) {
    STKPTR chosen;
    PickerChoices choices;
    if (PickSecondContract(this, 1, chosen, choices)) AddOverlay(chosen, choices.relative, true);
}

void TTechForm::N20Click(TObject*) {
    STKPTR chosen;
    PickerChoices choices;
    if (PickSecondContract(this, 2, chosen, choices))
        SetArbitrage(chosen, choices.priceField, choices.arbitrageMode, true);
}

void TTechForm::R1Click(TObject* sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) SetOverlayAxis(int(item->Tag));
}

// Switches all overlays between relative (tag 0) and absolute (tag 1) axes. The first node's flag
// stands for the whole list, as the loop below gives every node the same value.
void TTechForm::SetOverlayAxis(int tag) {
    if (!overlays) return;
    const bool relative = overlays->flag != 0;
    // Continues only if the tag asks for the mode not in force. With a relative list (flag 1), tag
    // 1 passes and sets flag 0, while tag 0 returns without a redraw.
    if (!((tag == 1 && relative) || (tag == 0 && !relative))) return;
    const uint8_t flag = relative ? 0 : 1;
    for (COverlappedStock* node = overlays; node; node = node->next) node->flag = flag;
    // Remembered outside the list so that OverlayPickMenu can give the next overlay the same axis.
    overlayRelative = flag;
    (flag ? R1 : R2)->SetChecked(true);
    Invalidate(ChartDirty::Picture);
}

void TTechForm::V1Click(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    SetValueAxis(item ? static_cast<int>(item->Tag) : 0);
}

void TTechForm::SetValueAxis(int tag) {
    (tag == 1 ? P1 : tag == 2 ? L1 : V1)->SetChecked(true);
    // Any tag other than 1 or 2 is passed on as 0, matching the choice of V1 in the line above.
    if (TechChartHost* host = GetTechChartHost()) host->CheckValueAxisMode(tag == 1 || tag == 2 ? tag : 0);
    Invalidate(ChartDirty::Picture);
}

void TTechForm::N36Click(TObject*) {
    // Copies the global setting into the check mark. PopupMenu1Popup calls this too, so a change
    // made by another chart shows when the menu opens.
    N39->SetChecked(ChartReverseSub);
}

void TTechForm::N37Click(TObject*) {
    // The check mark itself is the state of the inversion: N39Click reads it back from the item.
    N37->SetChecked(!N37->GetChecked());
    Invalidate(ChartDirty::Picture);
}

void TTechForm::N39Click(TObject*) {
    ChartReverseSub = !ChartReverseSub;
    N39->SetChecked(ChartReverseSub);
    ConfigureMgr::Instance()->WriteInt(CFG_CLRFONT_CHART, "Parameter", "ReverseSub", ChartReverseSub ? 1 : 0);
    // Asks only when the sub-pane option has just been turned on while inversion is off. N37Click
    // is a toggle, so it may be called here only because N37 is known to be unchecked.
    if (!N37->GetChecked() && N39->GetChecked()) {
        if (MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, "坐标反转尚未启用。是否现在启用？  ", "提示",
                        MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES)
            N37Click(N37);
    }
    if (N37->GetChecked()) {
        Invalidate(ChartDirty::Picture);
    }
}

void TTechForm::NLineClick(TObject*) {
    if (LineToolHost* host = GetLineToolHost()) host->ToggleLineToolBox();
}

void TTechForm::N30Click(TObject*) {
    CVxIndexManager* store = CVxIndexManager::Instance();
    // Declared before the dialog is created, so the lock object outlives both the modal run and
    // the deletion of the dialog.
    EAutoLock lock(store->Lock());
    auto* dialog = new TIndexManagerDlg(this, false);
    RunModal(dialog);
    delete dialog;
}

// Brings the menu up to date just before it shows: visibility and check marks follow the chart's
// state, and the indicator groups are rebuilt from the store. The base class handler runs last.
void TTechForm::PopupMenu1Popup(TObject* sender) {
    const bool grid = DrawGrid1 && DrawGrid1->GetVisible();
    Nanaly->SetVisible(!grid);
    N6->SetVisible(!grid);
    if (!grid) {
        for (int i = 0; i < N1->GetCount(); ++i)
            if (attr.period >= 1 && attr.period <= 14 && N1->GetItem(i)->Tag == attr.period)
                N1->GetItem(i)->SetChecked(true);
    }

    bool erasable = false;
    for (int i = 0; i < PaneCount() && !erasable; ++i)
        for (CVxIndex* c = panes[i]; c; c = c->next)
            if (c->selected) {
                // The first indicator of pane 0 cannot be deleted. If it is the selected one, the
                // inner loop stops and the search goes on in the next pane.
                erasable = !(i == 0 && c == panes[0]);
                break;
            }
    EraseIdx->SetVisible(erasable);

    D1->SetVisible(overlays && overlays->index);
    if (overlays) (overlays->flag ? R1 : R2)->SetChecked(true);

    TLineToolBox* box = GetLineToolHost() ? GetLineToolHost()->GetLineToolBox() : nullptr;
    NLine->SetChecked(box && box->GetVisible());
    P1->SetVisible(!InArbitrage());
    N36Click(N36);

    int last = -1;
    // Finds the last separator, then removes the items behind it, which are the groups of the
    // previous popup. Without this each opening would add the groups once more.
    for (int i = 0; i < Nanaly->GetCount(); ++i)
        if (Nanaly->GetItem(i)->IsLine()) last = i;
    while (last >= 0 && Nanaly->GetCount() > last + 1) {
        TMenuItem* extra = Nanaly->GetItem(last + 1);
        // The item is detached before it is deleted, so the submenu holds no pointer to it, and
        // the next one moves to position last + 1.
        Nanaly->Remove(extra);
        delete extra;
    }
    for (CVxIndexGroup* group = CVxIndexManager::Instance()->firstGroup; group; group = group->next) {
        auto* entry = new TMenuItem(this);
        entry->SetCaption(group->name);
        Nanaly->Add(entry);
        for (CVxIndex* index = group->first; index; index = index->next) {
            char caption[160];
            IndicatorMenuCaption(index, caption);
            auto* member = new TMenuItem(this);
            member->SetCaption(caption);
            // The handler gets no index pointer. RefreshIndex works the name out from the caption
            // again, so the two must agree on the caption's layout.
            member->OnClick = [this](TObject* s) { RefreshIndex(s); };
            entry->Add(member);
        }
    }
    TDrawView::PopupMenu1Popup(sender);
}

// Applies the indicator whose name stands in the first 16 bytes of the clicked caption; what
// follows them is ignored.
void TTechForm::RefreshIndex(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    char name[17] = {};
    const AnsiString caption = item->GetCaption();
    strncpy(name, caption.c_str(), 16);
    // Padding is cut from the end first and skipped at the front afterwards: a name field of two
    // spaces, RSI and eleven spaces gives RSI. A blank field gives an empty name and applies
    // nothing.
    for (int i = 15; i >= 0 && (name[i] == ' ' || name[i] == 0); --i) name[i] = 0;
    const char* start = name;
    while (*start == ' ') ++start;
    if (*start) ApplyIndicator(start, true);
}

// Chooses between the menu for a selected indicator and the general one. In pane 0 the first
// indicator is tested first, then either the overlays or, if there are none, the rest of its
// chain; the sub-panes follow.
void TTechForm::PopupMenuAt(int x, int y) {
    bool chosen = panes[0] && panes[0]->selected;
    if (!chosen && overlays) {
        for (COverlappedStock* node = overlays; node && !chosen; node = node->next)
            chosen = node->index && node->index->selected;
    } else if (!chosen) {
        for (CVxIndex* c = panes[0] ? panes[0]->next : nullptr; c && !chosen; c = c->next) chosen = c->selected;
    }
    for (int i = 1; i < PaneCount() && !chosen; ++i)
        for (CVxIndex* c = panes[i]; c && !chosen; c = c->next) chosen = c->selected;
    if (chosen) {
        PopupMenu2->Popup(x, y);
        return;
    }
    // Interval statistics are offered only without overlays, the same condition
    // FinishZoneSelection uses for its own menu.
    NZoneStat->SetVisible(!overlays);
    TDrawView::PopupMenuAt(x, y);
}

// Takes times in the market's clock and converts them to display time for the dialog. Both callers
// pass entries of timeAxis.
void TTechForm::RunZoneStat(uint32_t firstTime, uint32_t lastTime) {
    if (OpenZoneStat || !HandleAllocated()) return;
    const STKPTR contract = attr.contract.Get();
    const PackedDateTime start = ReferMgr().MarketToDisplay(contract.market, PackedDateTime::FromValue(firstTime));
    const PackedDateTime end = ReferMgr().MarketToDisplay(contract.market, PackedDateTime::FromValue(lastTime));
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    // The shared pointer is set before the modal run, so a request arriving meanwhile, from this
    // chart or another, finds it set and returns. It is cleared again after the deletion to allow
    // the next dialog.
    OpenZoneStat = new TZoneStatDlg(this, GetHandle(), contract, type, bars, barCount, start, end);
    RunModal(OpenZoneStat);
    delete OpenZoneStat;
    OpenZoneStat = nullptr;
    // The marked interval belongs to the dialog and ends with it; the redraw below covers both the
    // picture and the info part.
    intervalSet = false;
    intervalStart = intervalEnd = 0;
    Invalidate(ChartDirty::Picture | ChartDirty::Info);
}

void TTechForm::NZoneStatClick(TObject*) {
    // axisCount is unsigned, so an empty axis must be turned away here: axisCount - 1 would wrap
    // to a huge index.
    if (OpenZoneStat || !axisCount || !timeAxis) return;
    const uint32_t first = std::min(GetFirstVisibleBar(), axisCount - 1);
    RunZoneStat(timeAxis[first], timeAxis[axisCount - 1]);
}

// Ends a rubber-band drag at x, y. A wide band offers zooming or statistics in a menu, a narrow
// one is just dropped, and the selection state is reset on every path.
void TTechForm::FinishZoneSelection(int x, int y) {
    ClipCursorToControlRect(this, nullptr);
    const BarStrip strip = Strip();
    const double pitch = strip.Pitch();
    // The band's width in bars, not pixels: a drag from 100 to 180 at a pitch of 8 gives 10. A
    // pitch of zero gives 0, which takes the narrow branch and so keeps the division by width
    // further down from being reached.
    const double width = pitch > 0 ? std::abs(zoneCorners[0] - x) / pitch : 0;
    int choice = 1;
    if (zoneDrawn && width > 4.0 && HandleAllocated()) {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1, "区间放大 (&Z)");
        if (!overlays) AppendMenuA(menu, MF_STRING, 2, "区间统计 (&S)");
        POINT at{x, y};
        ::ClientToScreen(GetHandle(), &at);
        // With TPM_RETURNCMD the result is the command number, or 0 when the menu is dismissed; 0
        // ends in the last branch, which only repaints.
        choice = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, GetHandle(), nullptr));
        DestroyMenu(menu);
    }
    // The corners are put in order, so dragging to the left gives the same interval as dragging to
    // the right.
    const int left = std::min(zoneCorners[0], x), right = std::max(zoneCorners[0], x);
    auto slotUnder = [&](int px) {
        const int slot = strip.SlotAt(px);
        // A position without a slot counts as the last bar. On an empty axis this yields -1, which
        // the zoom branch tests for before using it.
        return slot < 0 ? static_cast<int>(axisCount) - 1 : slot;
    };
    if (choice == 1 && width <= 4.0) {
        DrawZoomRect(nullptr);
    } else if (choice == 1) {
        const int startBar = slotUnder(left);
        // The pixels each bar may take if the chosen bars are to fill the pane: 800 usable pixels
        // for 20 bars give 40. The loop takes the highest level whose width plus gap fits into
        // that, or level 0 if none does.
        const double step = strip.UsableWidth() / width;
        int level = 0;
        for (int l = kMaxZoomLevel; l >= 0; --l) {
            const ZoomStep s = ZoomStepOf(l);
            if (s.width + s.gap <= step) {
                level = l;
                break;
            }
        }
        zoomLevel = level;
        fixedFirstBar = -1;
        // Strip() is called again because zoomLevel and fixedFirstBar have changed since strip was
        // taken. The start bar is pinned only if the new view would otherwise begin after it.
        if (startBar >= 0 && Strip().FirstVisible() > static_cast<uint32_t>(startBar)) fixedFirstBar = startBar;
        Invalidate(ChartDirty::Picture);
    } else if (choice == 2) {
        if (!OpenZoneStat && axisCount && timeAxis) {
            const int first = std::max(slotUnder(left), 0), last = std::max(slotUnder(right), 0);
            RunZoneStat(timeAxis[first], timeAxis[last]);
        }
        Invalidate();
    } else {
        Invalidate();
    }
    zoneSelecting = false;
    zoneDrawn = false;
}

void TTechForm::NPropertyClick(TObject*) {
    RunDisplayOptions(this, attr.contract.Get(), 2, static_cast<uint32_t>(attr.kind));
}

void TTechForm::ApplyDisplayProperty() {
    const DisplayPropertyChange change = ReloadDisplayProperty(attr);
    const uint32_t changed = change.changed;

    // Collects the reasons for a new layout so that FormResize runs once, even if the panel side
    // and the value axis changed together.
    bool relayout = false;
    if (changed & kPropertyPanelLeft) {
        Panel1->SetAlign((attr.property & kPropertyPanelLeft) ? alLeft : alRight);
        relayout = true;
    }
    if (changed & (kPropertyNoValueAxis | kPropertyValueAxisRight)) relayout = true;
    if (relayout) {
        plotRect = RECT{};
        FormResize(this);
    }
    if (changed & 0x10) ReloadAll();
    if (changed & kPropertyNewestFirst) {
        FillDealGrid(true);
        StringGrid1->Invalidate();
    }
    // Left out after a new layout, so that the picture is not requested a second time.
    if ((changed & 0x4000) && !relayout) {
        Invalidate(ChartDirty::Picture);
    }
    if (change.detailItemsChanged) MsgPagePaint(MsgPage);
}

// Appends the contracts of one variety to the menu and to the table in step. Command numbers are
// position + 1, since 0 means dismissed, so position must equal the table's size on entry; the
// return value is the position for the next block.
int TTechForm::AppendVarietyContracts(int marketId, int variety, int position, HMENU menu, std::vector<STKPTR>& table) {
    TMarketData* market = GetMarketByCode(marketId);
    if (!market || !market->nameTable) return position;
    for (int i = 0; i < market->instrumentCount; ++i) {
        const NAMEITEM& entry = market->nameTable[i];
        if (entry.variety != variety) continue;
        STKPTR p(market->marketIndex, static_cast<uint8_t>(variety), static_cast<uint16_t>(i));
        p.Validate();
        bool overlaid = false;
        // In arbitrage the list is not treated as overlays, so no contract gets a check mark.
        for (COverlappedStock* node = InArbitrage() ? nullptr : overlays; node; node = node->next)
            overlaid = overlaid || SameStock(node->contract, p);
        AppendMenuA(menu, MF_STRING | (overlaid ? MF_CHECKED : 0), static_cast<UINT>(position + 1), entry.name);
        table.push_back(p);
        ++position;
    }
    return position;
}

void TTechForm::OverlayPickMenu() {
    if (!HandleAllocated()) return;
    DrawOverlayLink(nullptr);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // The table grows with the menu: a long variety never writes past it.
    std::vector<STKPTR> table;
    cursorKind = 0;
    ::SetCursor(cursors[0]);
    const bool arbitrage = InArbitrage();
    const STKPTR own = attr.contract.Get();
    NAMEITEM* index300 = FindInstrument("000300", 0);
    TMarketData* market = GetMarket(own.market);
    const int ownId = market ? market->marketId : -1;
    const bool isIndex300 = index300 && GetNameItem(own) == index300;
    // This form lists fixed groups of contracts with check marks on those already overlaid; the
    // other form lists just the current overlays, all checked.
    const bool futuresIndexForm = ((ownId == kMarketIdFinancialFutures || ownId == kMarketIdIndexFuturesSecond) &&
                                   nameEntry && nameEntry->variety == 0) ||
                                  isIndex300;
    bool anyOverlay = false;
    for (COverlappedStock* node = arbitrage ? nullptr : overlays; node; node = node->next) anyOverlay = true;
    int position = 0;
    if (futuresIndexForm) {
        if (index300) {
            STKPTR p(index300);
            p.Validate();
            bool overlaid = false;
            for (COverlappedStock* node = arbitrage ? nullptr : overlays; node; node = node->next)
                overlaid = overlaid || SameStock(node->contract, p);
            AppendMenuA(menu, MF_STRING | (overlaid ? MF_CHECKED : 0), static_cast<UINT>(position + 1), index300->name);
            table.push_back(p);
            ++position;
        }
        position = AppendVarietyContracts(kMarketIdIndexFuturesSecond, 0, position, menu, table);
        position = AppendVarietyContracts(kMarketIdFinancialFutures, 0, position, menu, table);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
        for (COverlappedStock* node = arbitrage ? nullptr : overlays; node; node = node->next) {
            const NAMEITEM* entry = GetNameItem(node->contract);
            AppendMenuA(menu, MF_STRING | MF_CHECKED, static_cast<UINT>(position + 1), entry ? entry->name : "");
            table.push_back(node->contract);
            ++position;
        }
        if (anyOverlay) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    // The two fixed commands follow the contracts: with three in the table, these have numbers 1
    // to 3, pick is 4 and cancel is 5. Choosing 2 then reads table[1].
    const UINT pick = static_cast<UINT>(position + 1), cancel = static_cast<UINT>(position + 2);
    AppendMenuA(menu, MF_STRING, pick, "选择商品 (&S)");
    AppendMenuA(menu, MF_STRING | (anyOverlay ? 0 : MF_GRAYED), cancel, "取消叠加 (&C)");
    POINT at{linkRects[0].left, linkRects[0].bottom};
    ::ClientToScreen(GetHandle(), &at);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, GetHandle(), nullptr));
    DestroyMenu(menu);
    if (chosen == 0) return;
    if (chosen == pick) {
        N29Click(nullptr);
        return;
    }
    if (chosen == cancel) {
        RemoveOverlays();
        Invalidate(ChartDirty::Picture);
        PostSubscriptionUpdate();
        return;
    }
    if (chosen > table.size()) return;
    const STKPTR contract = table[chosen - 1];
    // Choosing a contract that is already overlaid takes it off again, so the checked entries work
    // as switches.
    for (COverlappedStock* node = arbitrage ? nullptr : overlays; node; node = node->next) {
        if (SameStock(node->contract, contract)) {
            RemoveOverlay(contract);
            return;
        }
    }
    // A further overlay takes the axis mode of the existing ones; the first takes the mode checked
    // in the menu.
    AddOverlay(contract, overlays ? overlayRelative != 0 : R1->GetChecked(), true);
}

void TTechForm::RemoveOverlay(const STKPTR& contract) {
    // Walks the links rather than the nodes, so removing the first overlay needs no special case:
    // the link is then the list head itself.
    COverlappedStock** link = &overlays;
    while (*link && !SameStock((*link)->contract, contract)) link = &(*link)->next;
    COverlappedStock* node = *link;
    if (!node || InArbitrage()) return;
    *link = node->next;
    node->next = nullptr;
    // The node's data is released through the chart's window, so this step is skipped when there
    // is no handle; the node itself is deleted either way.
    if (HandleAllocated()) node->ReleaseData(GetHandle());
    delete node;

    // The first shown time is noted before the bar series is rebuilt and restored after it, so the
    // view stays at the same place in time even if bar positions shift.
    const uint32_t shown = FirstShownTime();
    BuildBarSeries(false, true, 0);
    KeepFirstShownTime(shown);
    for (int i = 0; i < PaneCount(); ++i) {
        // The indicators are computed from the rebuilt series, so this must come after
        // BuildBarSeries. Panes without an indicator name are not computed.
        if (panes[i] && panes[i]->name[0]) ComputeIndex(panes[i], true, false);
        ClearSelected(panes[i]);
    }
    if (panes[0]) AssignChainLineColors(panes[0]);
    // The colour number runs on through the list: each call returns where the next overlay starts,
    // and overlays without an index use none.
    uint32_t colour = 4;
    for (COverlappedStock* n = overlays; n; n = n->next) {
        if (!n->index) continue;
        ComputeOverlay(n, true, false);
        n->index->selected = 0;
        colour = AssignOverlayColours(n->index, colour);
    }
    Invalidate(ChartDirty::Picture);
    PostSubscriptionUpdate();
}
