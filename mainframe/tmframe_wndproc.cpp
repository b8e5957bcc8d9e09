// The main frame's window procedure: the geometry of its borderless frame (tracking limits, the sizing border, the
// three-colour frame) and the handlers of the custom messages that threads, sockets, dialogs and views send it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/current_packed_time.h"
#include "core/guarded_heap.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "info/news_index.h"
#include "marketdata/blocks.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/normal_clnt.h"
#include "vcl/panel.h"
#include "vcl/timer.h"
#include "views/view_helpers.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"
#include "trading/local_link.h"
#include "trading/trade_area.h"

// Cleared by the first WM_GETMINMAXINFO that reaches the primary work-area branch; that one
// message centres the frame at 640 by 460. The flag belongs to the process, not to a frame, so a
// second frame would not be centred.
bool FirstMinMax = true;
// While false, the primary work-area branch of WM_GETMINMAXINFO keeps the frame from being sized
// below 640 by 460; once true, the floor drops to 250 by 275.
bool RestoredOnce = false;

void MeasureStrip(TMFrame& frame) {
    frame.MeasureQuoteStrip();
}
void ResizeStrip(TMFrame& frame, bool keepColumns) {
    frame.ResizeQuoteStrip(keepColumns);
}
void RebuildPages(TMFrame& frame, int selected) {
    frame.RebuildPageMenu(selected);
}

namespace {

// The frame's border is two pixels wide on every side, outside the client area.
constexpr int kFrameBorder = 2;
// Low word of a kServerPushSystemMessage push that opens the version notice; low words 2 and 3
// open the popup messages instead.
constexpr WORD kVersionNotice = 1;
// The same-name notice carries its text from this byte on.
constexpr size_t kKickTextOffset = 20;

// Null both when there is no client and when the current client is of another class, so each
// caller tests the result before using it.
TNormalClnt* InfoClient() {
    return dynamic_cast<TNormalClnt*>(GetInfoClient());
}

int RectWidth(const RECT& r) {
    return r.right - r.left;
}
int RectHeight(const RECT& r) {
    return r.bottom - r.top;
}

}  // namespace

// True means the message has been answered and m.Result holds the reply; false leaves it to the
// caller's normal handling. A maximised frame's hit test is among the false cases.
bool TMFrame::FrameGeometryMessage(TMessage& m) {
    HWND hwnd = GetHandle();
    switch (m.Msg) {
        case WM_NCCALCSIZE: {
            // BorderWidth 2 of the form: the border lies outside the client area, as the hit test expects.
            TForm::WndProc(m);
            // With WParam zero LParam points to a RECT, otherwise to NCCALCSIZE_PARAMS, whose
            // first member is the window's new RECT, so one cast serves both forms.
            auto* r = reinterpret_cast<RECT*>(m.LParam);
            if (r) {
                r->left += kFrameBorder;
                r->top += kFrameBorder;
                // The right and bottom edges are held at or beyond the moved left and top, so a
                // tiny window gets an empty client area instead of an inverted one: edges 100 and
                // 103 become 102 and 102, not 102 and 101.
                r->right = std::max(r->left, r->right - kFrameBorder);
                r->bottom = std::max(r->top, r->bottom - kFrameBorder);
            }
            return true;
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
            if (!info) return false;
            RECT window{};
            GetWindowRect(hwnd, &window);
            // MONITOR_DEFAULTTONULL gives null for a frame that lies on no monitor; such a frame
            // is then treated by the primary work-area branch below.
            if (HMONITOR monitor = MonitorFromRect(&window, MONITOR_DEFAULTTONULL)) {
                MONITORINFO mi{};
                mi.cbSize = sizeof mi;
                // A frame on a secondary monitor is sized from that monitor's own work area. It
                // returns here before FirstMinMax is looked at, so the centring waits for a
                // message that gets past this branch, and the minimum size stays as the system
                // filled it in.
                if (GetMonitorInfoA(monitor, &mi) && !(mi.dwFlags & MONITORINFOF_PRIMARY)) {
                    info->ptMaxPosition = POINT{-2, -2};
                    info->ptMaxSize = POINT{RectWidth(mi.rcWork) + 4, RectHeight(mi.rcWork) + 4};
                    m.Result = 0;
                    return true;
                }
            }
            RECT work{};
            // Without a work area there is nothing to compute from, so the system's own limits
            // stay in the structure.
            if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
                m.Result = 0;
                return true;
            }
            if (FirstMinMax) {
                // Cleared before the window is touched: SetWindowPlacement and SetWindowPos can
                // send WM_GETMINMAXINFO again while this one is still being handled, and the
                // nested message must not start centring too.
                FirstMinMax = false;
                WINDOWPLACEMENT placement{};
                placement.length = sizeof placement;
                GetWindowPlacement(hwnd, &placement);
                // On a work area of 1920 by 1040 at the origin, left is (1920 - 640) / 2 = 640 and
                // top is (1040 - 460) / 2 = 290.
                const LONG left = work.left + (RectWidth(work) - 640) / 2,
                           top = work.top + (RectHeight(work) - 460) / 2;
                placement.rcNormalPosition = RECT{left, top, left + 640, top + 460};
                // A maximised or minimised frame must keep its state, so only its placement record
                // is edited; moving the window directly would change the rectangle it shows now.
                if (IsZoomed(hwnd) || IsIconic(hwnd)) {
                    // Only the restored rectangle changes; a hidden frame stays hidden.
                    if (!IsWindowVisible(hwnd)) placement.showCmd = SW_HIDE;
                    SetWindowPlacement(hwnd, &placement);
                } else {
                    SetWindowPos(hwnd, nullptr, left, top, 640, 460, SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
            // Two pixels of overhang on every side push the border out of the work area, so the
            // client area fills it exactly: 1920 by 1040 gives a frame of 1924 by 1044 at -2, -2.
            info->ptMaxPosition = POINT{-2, -2};
            info->ptMaxSize = POINT{RectWidth(work) + 4, RectHeight(work) + 4};
            info->ptMinTrackSize = RestoredOnce ? POINT{250, 275} : POINT{640, 460};
            m.Result = 0;
            return true;
        }
        case WM_NCHITTEST: {
            // A maximised frame offers no sizing border, so its hit test goes to the normal
            // handling.
            if (IsZoomed(hwnd)) return false;
            // The GET_X_LPARAM pair keeps the sign of the coordinates, which are negative on a
            // monitor to the left of or above the primary one.
            POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            ::ScreenToClient(hwnd, &p);
            // Width and Height cover the whole window while p counts from the client corner, two
            // pixels further in. With a width of 640 the client columns are 0 to 635, so the right
            // border starts at 636, which is w - 4.
            const int w = Width, h = Height;
            // Picks one of three codes by the row: above the client area, beside it, or below it.
            // The left and right columns use it to tell their corners from their straight edge.
            auto byRow = [&](LRESULT top, LRESULT middle, LRESULT bottom) {
                return p.y < 0 ? top : p.y < h - 4 ? middle : bottom;
            };
            // The side columns are tested before the top and bottom rows, so a point in a corner
            // gets the diagonal code and HTTOP or HTBOTTOM is left for the stretch between the
            // corners.
            if (p.x < 0) {
                m.Result = byRow(HTTOPLEFT, HTLEFT, HTBOTTOMLEFT);
            } else if (p.x >= w - 4) {
                m.Result = byRow(HTTOPRIGHT, HTRIGHT, HTBOTTOMRIGHT);
            } else if (p.y < 0) {
                m.Result = HTTOP;
            } else if (p.y >= h - 4) {
                m.Result = HTBOTTOM;
            } else {
                return false;
            }
            return true;
        }
        case WM_NCPAINT:
            PaintFrameBorder();
            m.Result = 0;
            return true;
        default:
            return false;
    }
}

// Draws through the window DC, since the border lies outside the client area and a client DC could
// not reach it.
void TMFrame::PaintFrameBorder() {
    HWND hwnd = GetHandle();
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A window DC has its origin at the window's own top left corner, so the screen rectangle is
    // shifted to start at 0, 0.
    OffsetRect(&r, -r.left, -r.top);
    // Each rectangle lies one pixel inside the one before, from the outer colour to the inner. The
    // border is two pixels wide, so the third rectangle falls on the outermost pixels of the
    // client area.
    for (COLORREF colour : {Skin.WindowBorderOuter, Skin.WindowBorderMiddle, Skin.WindowBorderInner}) {
        FrameSolid(dc, r, colour);
        InflateRect(&r, -1, -1);
    }
    ReleaseDC(hwnd, dc);
}

// ---- the page's cells ----

void TMFrame::ForEachCell(ViewKind kind, const std::function<void(int cell)>& fn, bool lastFirst) {
    // ViewKind::Blank works as a wildcard that matches a view of every kind; cells without a view
    // are skipped even then. Without a page fn is not called at all, which is why the callbacks
    // may use Page untested.
    if (!Page) return;
    // The count is read once, so fn must not change the number of cells. With four cells and
    // lastFirst the order is 3, 2, 1, 0.
    const int count = Page->CellCount();
    for (int k = 0; k < count; ++k) {
        const int cell = lastFirst ? count - 1 - k : k;
        if (!Page->CellHasView(cell)) continue;
        if (kind == ViewKind::Blank || Page->CellViewKind(cell) == kind) fn(cell);
    }
}

namespace {

template <class F, class... A>
void Call(const F& entry, A&&... args) {
    if (entry) entry(std::forward<A>(args)...);
}

}  // namespace

// ---- handlers ----

void TMFrame::OnThemeChanged(LPARAM kind) {
    // Kinds 0 and 1 reload the whole scheme and restyle every view, 3 re-reads only the K-line
    // zoom, 5 only the tick zoom, and any other value restyles the K-line cells alone.
    if (kind == 0 || kind == 1) {
        LoadColorScheme(LastTheme);
        LoadFontScheme(LastTheme);
        CreateViewFonts();
        ForEachCell(ViewKind::Blank, [&](int cell) { Page->ApplyCellStyle(cell); });
        Panel3->Invalidate();
        if (Page && Page->Window()) InvalidateRect(Page->Window(), nullptr, TRUE);
        // Reads the freshly loaded ColorScheme, so LoadColorScheme has to come first or the grid
        // would keep the old background.
        DrawGrid1->Color = static_cast<TColor>(ColorScheme.colors[kColorBoardBackground]);
        MeasureStrip(*this);
        ResizeStrip(*this, true);
        UpdateSubscription(true);
        DrawGrid1->Invalidate();
    } else if (kind == 3) {
        const int level = ConfigureMgr::Instance()->GetInt(CFG_CLRFONT_CHART, "Parameter", "ZoomLevel", 16);
        ForEachCell(ViewKind::KLine, [&](int cell) { Page->SetKLineZoom(cell, level); });
    } else if (kind == 5) {
        const int level = ConfigureMgr::Instance()->GetInt(CFG_CLRFONT_CHART, "Parameter", "TickZoomLevel", 3);
        ForEachCell(ViewKind::Trend, [&](int cell) { Page->SetTickZoom(cell, level); });
    } else {
        ForEachCell(ViewKind::KLine, [&](int cell) { Page->ApplyCellStyle(cell); });
    }
}

void TMFrame::OnConnectionLost(WPARAM how, LPARAM block) {
    // Code 2 is a disconnection by the server with a notice, 1 a network failure that offers to
    // reconnect, 0 a silent drop; other codes do nothing. Only code 2 reads block, and it takes
    // ownership of it.
    if (how == 2) {
        // Everything is settled before the message box opens, because its modal loop goes on
        // dispatching timers and posted messages to the frame while the user reads.
        Shell->DropClients();
        Shell->ReconnectCountdown = kReconnectDisarmed;
        ShowOffline();
        // The notice's text is read within its block and always ends there, whatever the sender left in it.
        std::string text = "由于其他同名用户登录，您已被行情服务器断开。  ";
        if (block) {
            const auto* bytes = reinterpret_cast<const char*>(block);
            const size_t size = GuardedSize(bytes);
            // A block of 64 bytes leaves 44 for the text, and strnlen stops there even without a
            // terminating zero. A block of 20 bytes or fewer, or an empty text, keeps the default
            // wording.
            if (size > kKickTextOffset) {
                const char* from = bytes + kKickTextOffset;
                std::string sent(from, strnlen(from, size - kKickTextOffset));
                if (!sent.empty()) text = sent;
            }
            GuardedFree(reinterpret_cast<void*>(block));
        }
        MessageBoxA(GetHandle(), text.c_str(), "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    } else if (how == 1) {
        // The offline state is shown before the question, so the panel is already right if the
        // user answers no. Unlike codes 0 and 2, the clients are not dropped here.
        ShowOffline();
        if (MessageBoxA(GetHandle(), "网络故障，与服务器的连接已断开。是否重新连接？  ", "错误",
                        MB_YESNO | MB_ICONSTOP | MB_TOPMOST) == IDYES)
            C1Click(this);
    } else if (how == 0) {
        Shell->DropClients();
        ShowOffline();
    }
}

// Shared by all three codes of OnConnectionLost. Invalidate only queues the repaint, so the panel
// changes when the next paint message is handled.
void TMFrame::ShowOffline() {
    Panel5->Tag = 0;
    Panel5->Hint = "未联机";
    Panel5->Invalidate();
}

void TMFrame::OnNewsFlash(LPARAM record) {
    // The record is read as category at byte 0, time word at 4, news id at 8 and a zero-terminated
    // text from 12. It is not freed here, so it stays the sender's and must remain valid until the
    // handler returns.
    if (!record) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    uint32_t category = 0, timeWord = 0;
    int32_t newsId = 0;
    memcpy(&category, bytes, 4);
    memcpy(&timeWord, bytes + 4, 4);
    memcpy(&newsId, bytes + 8, 4);
    const char* text = reinterpret_cast<const char*>(bytes + 12);
    const size_t length = strlen(text);
    // The ticker's double click finds the item by the title it shows.
    if (News) News->Append(category, timeWord, newsId, text);

    // The text's pixel width is measured in a memory DC with the font selected, because
    // AppendTicker takes the width along with the text. The inner block ends the font's scope
    // before DeleteDC, so the font is released while its DC still exists.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    SIZE size{0, 0};
    {
        const ScopedFont font(dc, CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"));
        GetTextExtentPoint32A(dc, text, int(length), &size);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The timer is started only when AppendTicker reports true.
    if (Shell->AppendTicker(text, size.cx)) Timer2->Enabled = true;

    // The lowest bit is dropped to get the number that news cells are filtered by: 6 and 7 both
    // give 3.
    const int flashCategory = int(category >> 1);
    // The low 20 bits hold a decimal date, the upper 12 a decimal hour and minute. A date part of
    // 240315 leaves 315, month 3 and day 15; an upper part of 1430 is 14:30. The digits above the
    // month are discarded, so the year comes from CurrentPackedTime.
    const int monthDay = int((timeWord & 0xFFFFF) % 10000), hourMinute = int(timeWord >> 20);
    PackedDateTime when = PackedDateTime::Make(int(CurrentPackedTime.year), monthDay / 100, monthDay % 100,
                                               hourMinute / 100, hourMinute % 100);
    when = ReferMgr().LocalToDisplay(when);
    // With two-digit fields the prefix takes 14 characters, so length + 32 holds the prefix, the
    // text and the terminating zero with room to spare.
    std::string line(length + 32, '\0');
    const int n = snprintf(line.data(), line.size(), "  %2d/%02d %2d:%02d %s", int(when.month), int(when.day),
                           int(when.hour), int(when.minute), text);
    // Cuts the unused zeros off the line; a negative result from snprintf becomes an empty line
    // instead of a huge size.
    line.resize(size_t(std::max(n, 0)));
    ForEachCell(ViewKind::News, [&](int cell) {
        // A cell whose chosen category is 0 takes every flash; the others take only flashes of
        // their own category.
        const int chosen = Page->NewsCellCategory(cell);
        if (chosen == 0 || chosen == flashCategory) Page->NewsCellInsert(cell, line.c_str(), newsId);
    });
}

void TMFrame::OnLinkedStock(LPARAM sender) {
    if (!Page) return;
    STKPTR instrument;
    int blockId = 0;
    // The sender is identified by its view pointer. If it yields no link information, no other
    // chart is moved.
    if (!Page->ViewLinkInfo(sender, instrument, blockId)) return;
    for (ViewKind kind : {ViewKind::Trend, ViewKind::KLine})
        ForEachCell(kind, [&](int cell) {
            const LPARAM view = reinterpret_cast<LPARAM>(Page->CellView(cell));
            STKPTR own;
            int ownBlock = 0;
            // Skips the sender, which already shows the instrument, and every chart for which
            // ViewLinkInfo fails. The values in own and ownBlock are not used; only the success of
            // the call counts.
            if (view == sender || !Page->ViewLinkInfo(view, own, ownBlock)) return;
            Page->ViewCommand(cell, ViewCommand::ShowContract, instrument, blockId, 0);
        });
}

void TMFrame::OnLinkEvent(WPARAM what, LPARAM body) {
    // Event 0 reloads the position marks on the charts, 1 brings a contract into the active cell,
    // and 2 answers the link's subscription rows with quotes.
    if (what == 0) {
        for (ViewKind kind : {ViewKind::Trend, ViewKind::KLine})
            ForEachCell(kind, [&](int cell) { Page->ChartReloadPositionMarks(cell); });
    } else if (what == 1) {
        // The link posts a copy of the COD| body for this handler alone, which frees it.
        if (!body) return;
        // The code field is 32 bytes long from byte 12 and may fill them all, so the 33rd byte
        // stays zero to end the string. The body must therefore hold at least 44 bytes.
        char code[33] = {};
        memcpy(code, reinterpret_cast<const char*>(body) + 12, 32);
        // Freed as soon as the code is copied, ahead of the early returns below, so none of them
        // can leak the body.
        GuardedFree(reinterpret_cast<void*>(body));
        const int active = Page ? Page->ActiveCell() : -1;
        if (active < 0) return;
        const NAMEITEM* item = FindLinkedContract(code);
        if (!item) return;
        const STKPTR instrument(item);
        const ViewKind kind = Page->CellViewKind(active);
        // A chart switches to the contract, a quote board only locates its row, and an active cell
        // of another kind is left as it is.
        if (kind == ViewKind::Trend || kind == ViewKind::KLine) {
            Page->ViewCommand(active, ViewCommand::ShowContract, instrument, BlockFindByInstrument(instrument), 0);
        } else if (kind == ViewKind::QuoteBoard) {
            Page->BoardLocateStock(active, instrument);
        }
    } else if (what == 2) {
        LinkSubscribeRow rows[kLinkSsbRows];
        int count = 0;
        LocalLinkGetSsb(rows, &count);
        for (int i = 0; i < count; ++i) {
            // One byte more than the field, zeroed, so a code that fills the whole field still
            // ends.
            char code[sizeof rows[i].code + 1] = {};
            memcpy(code, rows[i].code, sizeof rows[i].code);
            const NAMEITEM* item = FindLinkedContract(code);
            if (!item) continue;
            const STKPTR instrument(item);
            const TMarketData* market = GetMarket(instrument.market);
            // The index is checked against instrumentCount before it is used on quotes, and a
            // market without a quote table is passed over.
            if (market && market->quotes && instrument.index < market->instrumentCount)
                LocalLinkSendQuote(instrument, market->quotes[instrument.index]);
        }
        // Runs after the current quotes have gone out, and also when there were no rows, so that a
        // list that has become empty is taken up too.
        UpdateSubscription(true);
    }
}

void TMFrame::OnTradeFocusOut(LPARAM control) {
    // The control is the one losing focus and GetFocus tells where the focus went. It is null when
    // the focus left this thread's windows, which counts as leaving and closes the panel
    // concerned.
    HWND focus = GetFocus();
    // HandleAllocated is asked before GetHandle because in the VCL asking for a handle creates the
    // window if it does not exist yet.
    if (XPEdit5->HandleAllocated() && HWND(control) == XPEdit5->GetHandle()) {
        if (focus == XPEdit5->GetHandle()) return;
        // Pressing a soft key moves the focus from the edit box to that key; the keypad has to
        // stay open then, or it would vanish at the first press.
        for (TXPButton* key : {XPButton7, XPButton8, XPButton9, XPButton10, XPButton11, XPButton12, XPButton13,
                               XPButton14, XPButton15, XPButton16, XPButton17})
            if (key->HandleAllocated() && focus == key->GetHandle()) return;
        PanelSoftKey->Visible = false;
    } else if (XPButton39->HandleAllocated() && HWND(control) == XPButton39->GetHandle()) {
        // Focus on the panel itself or on any window inside it keeps it open; anywhere else runs
        // the panel's own exit handler.
        if (focus && OwnerDrawPanel1->HandleAllocated() &&
            (focus == OwnerDrawPanel1->GetHandle() || IsChild(OwnerDrawPanel1->GetHandle(), focus)))
            return;
        OwnerDrawPanel1Exit(OwnerDrawPanel1);
    }
}

void TMFrame::OnServerPush(WPARAM wParam, LPARAM lParam) {
    const WORD kind = HIWORD(wParam), low = LOWORD(wParam);
    const STKPTR instrument(static_cast<uint32_t>(lParam));
    // The data agent sees every push first, and one it claims goes no further. The instrument is
    // built from the low 32 bits of lParam, which means nothing for kServerPushHistoryTrend, where
    // lParam is an address.
    if (DataAgentOnServerPush(kind, low, instrument)) return;
    switch (kind) {
        case kServerPushWeights:
            ForEachCell(ViewKind::KLine,
                        [&](int cell) { Page->ViewCommand(cell, ViewCommand::WeightsPushed, instrument, 0, 0); });
            break;
        case kServerPushHistoryTrend: {
            if (!Page || !lParam) break;
            // {STKPTR, PackedDateTime}, read as bytes.
            uint32_t packed[2];
            // The two words are copied out before any view is called, so the views work from local
            // values and not from the sender's memory, which is not freed here.
            memcpy(packed, reinterpret_cast<const void*>(lParam), sizeof packed);
            const STKPTR stock(packed[0]);
            ForEachCell(ViewKind::Trend, [&](int cell) {
                Page->ViewCommand(cell, ViewCommand::TrendDayPushed, stock, int32_t(packed[1]), 0);
            });
            break;
        }
        case kServerPushMarketReload: {
            const int market = LOBYTE(lParam);
            // LOBYTE yields 0 to 255, so only the upper bound needs a test before the number is
            // used as a market.
            if (market >= MarketCount) break;
            ReloadStatusBarStocks(market);
            ReloadMarket(market);
            Trade->ReloadContractDefaults(market);
            break;
        }
        case kServerPushSystemMessage:
            if (low == 2 || low == 3) {
                ShowPopupMessages(int(low));
            } else if (low == kVersionNotice) {
                ShowVersionNotice();
            }
            break;
        default:
            break;
    }
}

void TMFrame::OnCodeTableRenewed(WPARAM wParam, LPARAM head) {
    TNormalClnt* info = InfoClient();
    const int market = HIWORD(wParam);
    switch (LOWORD(wParam)) {
        case 1:
            // The client must be finished with head when the request returns, since it is freed
            // right after. The free stands outside the condition so that head is released even
            // when there is no client.
            if (info && head) info->RequestNameTableUpdate(market, reinterpret_cast<const uint8_t*>(head));
            // The sender took the head from the ordinary heap.
            free(reinterpret_cast<void*>(head));
            break;
        case 2:
            if (info) info->RequestExtraCodes(market);
            break;
        case 3:
            if (info) info->RequestBondValues(market);
            break;
        default:
            break;
    }
}

void TMFrame::OnBlockChanged(WPARAM wParam) {
    const int blockId = LOWORD(wParam);
    // The strip lets go of the block's id and pointer before it is resized and subscribed again,
    // so that none of those steps works from the old block. The quote boards are told in any case,
    // whatever the strip shows.
    if (DrawGrid1->Visible && blockId == StripBlockId) {
        StripBlockId = -1;
        StripBlock = nullptr;
        ResizeStrip(*this, true);
        UpdateSubscription(true);
        DrawGrid1->Invalidate();
    }
    ForEachCell(ViewKind::QuoteBoard, [&](int cell) { Page->BoardRemoveBlock(cell, blockId); });
}

// Binds each custom message to its handler and unpacks WParam and LParam where the handler needs
// them. The handlers leave m.Result untouched.
void TMFrame::AddFrameMessages() {
    // Passes the message on unchanged to every K-line window, from the last cell to the first.
    // SendMessageA returns only after the window has handled it, so anything LParam points to need
    // only live until the whole round is over.
    auto toKLines = [this](TMessage& m) {
        ForEachCell(
            ViewKind::KLine,
            [&](int cell) {
                if (HWND w = Page ? Page->CellWindow(cell) : nullptr) SendMessageA(w, m.Msg, m.WParam, m.LParam);
            },
            true);
    };
    AddMessage(WM_INDEX_RELOAD, toKLines);
    AddMessage(WM_KLINE_SYNC, toKLines);
    AddMessage(WM_THEME_CHANGED, [this](TMessage& m) { OnThemeChanged(m.LParam); });
    AddMessage(WM_TOGGLE_TRADE_PANEL, [this](TMessage&) {
        if (Trade->Bound()) ToolButton17Click(ToolButton17);
    });
    AddMessage(WM_AFTER_SHOW, [](TMessage&) {
        if (TNormalClnt* info = InfoClient()) {
            info->RequestSystemMessage();
            info->RequestRealtimeMessages(true);
        }
    });
    AddMessage(WM_CONNECTION_LOST, [this](TMessage& m) { OnConnectionLost(m.WParam, m.LParam); });
    AddMessage(WM_ALARM_FIRED, [this](TMessage&) { AlarmFired(); });
    AddMessage(WM_MENUBAR_COMMAND, [this](TMessage& m) {
        if (m.WParam == 0) N64Click(nullptr);
        if (m.WParam == 1) ToolButton17Click(ToolButton17);
    });
    AddMessage(WM_SERVER_NOTICE, [this](TMessage&) {
        if (TNormalClnt* info = InfoClient())
            MessageBoxA(GetHandle(), info->ErrorText(), "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    });
    AddMessage(WM_NEWS_FLASH, [this](TMessage& m) { OnNewsFlash(m.LParam); });
    AddMessage(WM_LINKED_STOCK, [this](TMessage& m) { OnLinkedStock(m.LParam); });
    AddMessage(WM_OVERLAY_ERROR, [this](TMessage&) {
        MessageBoxA(GetHandle(), "叠加品种后时间轴大于1天，无法完成叠加。", "错误", MB_OK | MB_ICONSTOP | MB_TOPMOST);
    });
    AddMessage(WM_LINK_EVENT, [this](TMessage& m) { OnLinkEvent(m.WParam, m.LParam); });
    AddMessage(WM_TRADE_EVENT, [this](TMessage& m) {
        if (!Trade) return;
        Trade->OnTradeEvent(m.WParam, m.LParam);
    });
    AddMessage(WM_TRADE_FOCUS_OUT, [this](TMessage& m) { OnTradeFocusOut(m.LParam); });
    AddMessage(WM_SERVER_PUSH, [this](TMessage& m) { OnServerPush(m.WParam, m.LParam); });
    AddMessage(WM_CODE_TABLE_RENEWED, [this](TMessage& m) { OnCodeTableRenewed(m.WParam, m.LParam); });
    // The sense is inverted: a WParam of zero passes true, the value the other handlers here use,
    // and any other WParam passes false.
    AddMessage(WM_UPDATE_SUBSCRIPTION, [this](TMessage& m) { UpdateSubscription(m.WParam == 0); });
    AddMessage(WM_BLOCK_CHANGED, [this](TMessage& m) { OnBlockChanged(m.WParam); });
    AddMessage(WM_REFRESH_ACTIVE_CHART, [this](TMessage&) {
        const int active = Page ? Page->ActiveCell() : -1;
        if (active < 0) return;
        const ViewKind kind = Page->CellViewKind(active);
        if (kind == ViewKind::KLine || kind == ViewKind::Trend) Page->CellOnViewShown(active);
    });
    AddMessage(WM_OPTIONS_CHANGED, [this](TMessage&) {
        for (ViewKind kind : {ViewKind::KLine, ViewKind::Trend, ViewKind::QuoteBoard, ViewKind::OptionTBoard})
            ForEachCell(kind, [&](int cell) { Page->CellApplyDisplayProperty(cell); });
    });
    AddMessage(WM_LOGIN_PROGRESS_CONNECTED, [this](TMessage&) {
        // The timer is stopped before the reconnect is finished, so it cannot tick into a
        // connection that already stands.
        Timer3->Enabled = false;
        Shell->FinishReconnect();
    });
}
