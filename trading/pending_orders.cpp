// The pending-order store and its file Pending.dat.
#include "trading/pending_orders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/damaged_file.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "trading/insert_order.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_sort.h"
#include "trading/trade_stores.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// The magic is an array of six characters without a terminator, so its size is exactly the bytes
// in the file.
constexpr size_t kMagicSize = sizeof kPendingFileMagic;
// Records are stored as the raw memory of the struct, so a change to its layout changes the file
// format and calls for a new magic.
constexpr size_t kRecordSize = sizeof(CVexaOrderField);

// Takes the array by reference so that N is the real field size; a plain pointer would not
// compile.
template <size_t N>
void Terminate(char (&field)[N]) {
    field[N - 1] = 0;
}

// A record read from a file holds whatever the file held: every text ends inside its field.
void TerminateTexts(CVexaOrderField& o) {
    // These fields are later printed and compared as strings, and one without a terminator would
    // be read past its end. A text that fills its field loses its last character.
    Terminate(o.exchangeId);
    Terminate(o.code);
    Terminate(o.text40);
    Terminate(o.text48);
    Terminate(o.remark);
    Terminate(o.orderRef);
    Terminate(o.orderSysId);
    Terminate(o.insertTime);
    Terminate(o.cancelTime);
    Terminate(o.text246);
    Terminate(o.text278);
}

// Why a record cannot be a pending order, or null when it can.
const char* Unusable(const CVexaOrderField& o) {
    if (o.orderStatus != 'p') return "状态";
    if (o.direction != kDirectionBuy && o.direction != kDirectionSell) return "买卖方向";
    if (o.volume < 1) return "数量";
    // The finite test is needed beside the sign test because a NaN is not less than 0. A price of
    // 0 passes, as a market order has it.
    if (!std::isfinite(o.price) || o.price < 0) return "价格";
    return nullptr;
}

}  // namespace

bool HasPendingMagic(const std::string& bytes) {
    // The size is tested first, so an empty or very short file is answered with false and not read
    // past its end.
    return bytes.size() >= kMagicSize && memcmp(bytes.data(), kPendingFileMagic, kMagicSize) == 0;
}

PendingReadResult ReadPendingRecords(const char* data, size_t size, EArray<CVexaOrderField>& orders) {
    PendingReadResult r;
    // A null pointer reads as no records. With 288-byte records, 600 bytes give those at 0 and
    // 288, and the last 24 bytes are left.
    for (size_t at = 0; data && at + kRecordSize <= size; at += kRecordSize) {
        CVexaOrderField o;
        // Copied out rather than used in place: behind a six-byte magic the record is not aligned
        // for its numbers.
        memcpy(&o, data + at, kRecordSize);
        TerminateTexts(o);
        // Checked after the texts are terminated, since the skip message prints the order number.
        if (const char* field = Unusable(o)) {
            char text[128];
            snprintf(text, sizeof text, "2|开盘触发单%s的%s无效，未读入", o.orderRef, field);
            r.skipped.push_back(text);
            continue;
        }
        // Records appended before the store stopped growing stay in it; the caller learns of the
        // rest through noMemory.
        if (orders.Add(o) < 0) {
            r.noMemory = true;
            break;
        }
        ++r.added;
    }
    return r;
}

std::string PendingOrders::PendingFile() {
    const std::string folder = AccountFolder();
    // An empty folder is passed on as it is, because adding the name to it would give a path in
    // the current directory.
    return folder.empty() ? folder : folder + "Pending.dat";
}

int PendingOrders::Box(const char* text, UINT icon) {
    return MessageBoxA(frame_.FrameWindow(), text, "错误", MB_OK | icon | MB_TOPMOST);
}

void PendingOrders::SortOrders() {
    EArray<CVexaOrderField>& orders = stores_.orders;
    // Sorting moves whole records, so indexes and pointers into the store taken before it no
    // longer name the same order.
    qsort(orders.GetItems(), size_t(orders.GetCount()), sizeof(CVexaOrderField), CompareOrderNumber);
}

void PendingOrders::RebuildOrderList() {
    // Takes the path of a click on the order radio for the current page, so the list is refilled
    // for the page in view.
    lists_.OnOrderRadioClick(session_.TradingPage);
}

uint32_t PendingOrders::NextPendingNumber() {
    const std::string folder = AccountFolder();
    // Without an account there is no counter file, so the first number is returned and nothing is
    // stored.
    if (folder.empty()) return kFirstPendingNumber;
    const std::string file = folder + "Consign.ini";
    const uint32_t number = GetPrivateProfileIntA("Config", "Pending", int(kFirstPendingNumber), file.c_str());
    char next[16];
    // The counter moves on before the number is used: the first call returns 10000001 and stores
    // 10000002. An order that then fails to be kept leaves a gap, not a repeated number.
    snprintf(next, sizeof next, "%u", number + 1);
    WritePrivateProfileStringA("Config", "Pending", next, file.c_str());
    return number;
}

bool PendingOrders::HasPendingOrders() const {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    for (int i = 0; i < orders.GetCount(); ++i)
        if (orders.GetItems()[i].orderStatus == 'p') return true;
    return false;
}

bool PendingOrders::WritePendingFile() {
    const std::string file = PendingFile();
    // No account counts as success, so callers show no write error when there is nowhere to write.
    if (file.empty()) return true;
    const EArray<CVexaOrderField>& orders = stores_.orders;
    // Built with an explicit length because the magic has no terminator. With no pending orders
    // the file holds the magic alone.
    std::string bytes(kPendingFileMagic, kMagicSize);
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        if (o.orderStatus == 'p') bytes.append(reinterpret_cast<const char*>(&o), kRecordSize);
    }
    // Written whole, so a failed save leaves the last good file rather than a torn one.
    return ReplaceFileWhole(file, bytes.data(), bytes.size());
}

void PendingOrders::SavePendingOrders() {
    // A failed write is told but does not stop the rest: the store in memory has changed already,
    // so the log and the views must still follow it.
    if (!WritePendingFile()) {
        log_.Write(0, "2|写文件失败，开盘触发单无法保存");
        Box("写文件失败，开盘触发单无法保存。  ", MB_ICONWARNING);
    }
    LogPendingOrders();
    // Posted, not sent, so the repaint happens after the current work has returned to the message
    // loop.
    if (HWND frame = frame_.FrameWindow()) PostMessageA(frame, WM_LINK_EVENT, 0, 0);
}

void PendingOrders::LoadPendingOrders() {
    EArray<CVexaOrderField>& orders = stores_.orders;
    // Walks backwards because a deletion shifts the later records down; going forwards would skip
    // the one after each deletion.
    for (int i = orders.GetCount() - 1; i >= 0; --i)
        if (orders.GetItems()[i].orderStatus == 'p') orders.Delete(i, 1);
    const std::string file = PendingFile();
    std::string bytes;
    // No account or no readable file leaves the store with no pending orders and writes nothing.
    if (file.empty() || !ReadFileWhole(file, bytes)) return;
    if (!HasPendingMagic(bytes)) {
        SortOrders();
        // Must come before the save, which would otherwise replace the damaged file and leave
        // nothing to examine.
        MoveDamagedFileAside(file.c_str());
        SavePendingOrders();
        return;
    }
    const PendingReadResult r = ReadPendingRecords(bytes.data() + kMagicSize, bytes.size() - kMagicSize, orders);
    // Skipped records are logged but the file is not rewritten here, so they remain in it until
    // the next save.
    for (const std::string& text : r.skipped) log_.Write(0, text.c_str());
    if (r.noMemory) {
        log_.Write(0, "2|内存不足，部分开盘触发单未能读入");
        Box("内存不足，部分开盘触发单未能读入。  ", MB_ICONWARNING);
    }
    SortOrders();
}

void PendingOrders::PurgeCancelledPendingOrders() {
    EArray<CVexaOrderField>& orders = stores_.orders;
    bool removed = false;
    for (int i = orders.GetCount() - 1; i >= 0; --i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        // KeepPendingOrder starts an order with submit status '0'; a '1' on a pending order marks
        // it for removal here.
        if (o.orderStatus != 'p' || o.submitStatus != '1') continue;
        char text[192];
        snprintf(text, sizeof text, "2||%s|%s|%.3f|%c|%c|%c|%i", o.orderRef, o.code, o.price, o.direction, o.offsetFlag,
                 o.hedgeFlag, o.volume);
        // Logged before the deletion, because o refers to the slot in the store and would show
        // another record afterwards.
        log_.Write(3008, text);
        orders.Delete(i, 1);
        removed = true;
    }
    // With nothing removed, the list rebuild and the file write are spared.
    if (!removed) return;
    RebuildOrderList();
    SavePendingOrders();
}

void PendingOrders::LogPendingOrders() {
    const EArray<CVexaOrderField>& orders = stores_.orders;
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        if (o.orderStatus != 'p') continue;
        char text[160];
        snprintf(text, sizeof text, "%s|%.3f|%c|%c|%i", o.code, o.price, o.direction, o.offsetFlag, o.volume);
        log_.Write(3005, text);
    }
    log_.Write(3005, "");
}

bool PendingOrders::KeepPendingOrder(CVexaOrderField order) {
    // The parameter is a copy, so the number and the statuses do not reach the caller's record.
    snprintf(order.orderRef, sizeof order.orderRef, "%u", NextPendingNumber());
    order.orderStatus = 'p';
    order.submitStatus = '0';
    if (stores_.orders.Add(order) < 0) {
        log_.Write(0, "2|内存不足，添加开盘触发单失败");
        Box("内存不足，保存委托失败。  ", MB_ICONERROR);
        return false;
    }
    char text[192];
    snprintf(text, sizeof text, "0|手动|%s|%s|%.3f|%c|%c|%c|%i", order.orderRef, order.code, order.price,
             order.direction, order.offsetFlag, order.hedgeFlag, order.volume);
    log_.Write(3008, text);
    // Sorted before saving because the file takes the store's order. A failed save still ends in
    // true: the order is held in memory and the save itself has told of the failure.
    SortOrders();
    SavePendingOrders();
    RebuildOrderList();
    return true;
}

void PendingOrders::FirePendingOrders(const char* exchange) {
    if (!session_.AutoOrdersArmed) return;
    EArray<CVexaOrderField>& orders = stores_.orders;
    // Copies of the due orders are collected first, since the loop below deletes from the store
    // and adds to it. It also means an order put back is not sent again in the same pass.
    std::vector<CVexaOrderField> due;
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        if (o.orderStatus != 'p') continue;
        if (exchange && !EqualsNoCase(std::string_view(o.exchangeId, strnlen(o.exchangeId, sizeof o.exchangeId)),
                                      std::string_view(exchange)))
            continue;
        due.push_back(o);
    }
    bool changed = false, failed = false;
    for (CVexaOrderField& o : due) {
        char text[256];
        snprintf(text, sizeof text, "7|%s|%s|%s|%.3f|%c|%c|%c|%i", exchange ? "自动" : "登录后", o.orderRef, o.code,
                 o.price, o.direction, o.offsetFlag, o.hedgeFlag, o.volume);
        log_.Write(3008, text);
        snprintf(text, sizeof text, "%s|%c|%c|%c|%.3f|%i|自动", o.code, o.direction, o.offsetFlag, o.hedgeFlag, o.price,
                 o.volume);
        log_.Write(3011, text);
        // Out of the store and the file before it goes out.
        for (int i = 0; i < orders.GetCount(); ++i) {
            const CVexaOrderField& held = orders.GetItems()[i];
            // Found again by its number, because earlier deletions and additions in this pass may
            // have moved it.
            if (held.orderStatus == 'p' && strncmp(held.orderRef, o.orderRef, sizeof o.orderRef) == 0) {
                orders.Delete(i, 1);
                break;
            }
        }
        changed = true;
        // Only logged here; the save at the end of the pass writes again and shows a box if that
        // fails too.
        if (!WritePendingFile()) log_.Write(0, "2|写文件失败，开盘触发单无法保存");
        OrderRequest request;
        request.code.assign(o.code, strnlen(o.code, sizeof o.code));
        request.exchange.assign(o.exchangeId, strnlen(o.exchangeId, sizeof o.exchangeId));
        request.price = o.price;
        request.volume = o.volume;
        request.direction = o.direction;
        request.offset = o.offsetFlag;
        request.hedge = o.hedgeFlag;
        request.priceType = o.priceType;
        const InsertResult result = InsertOrder(log_, request);
        if (result.Accepted()) continue;
        if (result.refusal.marketShut) {
            log_.Write(0, "0|开盘触发单下单出错，席位仍未开盘");
            // Goes back with the same number and status, and returns to Pending.dat with the next
            // write of this pass. This does not count as a failure, so it brings up no box.
            if (orders.Add(o) < 0) {
                log_.Write(0, "2|内存不足，开盘触发单未能保留");
                failed = true;
            }
            continue;
        }
        failed = true;
    }
    // Sorting, listing and the announced save are done once after the loop rather than for each
    // order.
    if (changed) {
        SortOrders();
        RebuildOrderList();
        SavePendingOrders();
    }
    // One box covers all failures, so no order waits for the trader to close a message about the
    // one before.
    if (failed) Box("开盘触发执行完毕但有错误发生，请至“事件日志”中查看原因。  ", MB_ICONWARNING);
}
