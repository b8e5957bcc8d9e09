// Stop-order lists of the positions and the account's stop files.
#include "trading/stop_orders.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core/damaged_file.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "core/whole_file.h"
#include "marketdata/safe_name.h"
#include "marketdata/stkptr.h"
#include "trading/position_figures.h"
#include "trading/trade_stores.h"
#include "trading/trade_frame.h"
#include "trading/trade_log.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"
#include "win32/win32.h"

namespace {

// A price at or below this counts as not set, so zero and negative values both mean "none". Stored
// quote prices step by 0.001, so the smallest real price still passes.
constexpr double kSet = 0.0001;
// AddStop merges a request into an existing node only up to this sum: 60 + 40 becomes one node of
// 100, while 60 + 41 leaves the 60 alone and appends a node of 41. A single larger request still
// gets a node of its own.
constexpr int kMergeLimit = 100;

bool IsSet(double price) {
    return price > kSet;
}

// The 0.01 is added before the cast cuts off the fraction, so a product that lands just short of a
// whole number, such as 1000.9999999, still gives 1001. Prices can then be compared as integers.
long long Thousandths(double price) {
    return static_cast<long long>(price * 1000 + 0.01);
}

CTime32 Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return CTime32(st);
}

bool SameCode(const char* a, const char* b) {
    // Both reads stop after 32 characters, so a code without a terminator is not followed past
    // that bound.
    return EqualsNoCase(std::string_view(a, strnlen(a, 32)), std::string_view(b, strnlen(b, 32)));
}

// Two records of one line: direction, hedge flag and code.
bool SameLine(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b) {
    return a.direction == b.direction && a.hedgeFlag == b.hedgeFlag && SameCode(a.code, b.code);
}

// Two records of one quote contract. Records without one are told apart by their codes, or every unmapped
// contract would count into one held volume.
bool SameContract(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b) {
    const STKPTR x(a.stkptr), y(b.stkptr);
    // Market 255 marks a record without a quote contract. If only one of the two has it, the
    // markets differ and the records do not match.
    if (x.market == 255 || y.market == 255) return x.market == y.market && SameCode(a.code, b.code);
    return x.market == y.market && x.index == y.index;
}

// Gives up one record's share of a list. The object goes only when Release reports the last share,
// but this record's pointer is cleared either way.
void DeleteList(StopOrderPointer*& list) {
    if (list && list->Release()) delete list;
    list = nullptr;
}

// Needed next to Valid when nodes come from disk: an infinite stop is above kSet and would pass
// there.
bool Finite(const StopFileNode& n) {
    return std::isfinite(n.stop) && std::isfinite(n.trail) && std::isfinite(n.profit) && std::isfinite(n.reference);
}

}  // namespace

// A trail or a reference alone does not make a node valid; it needs units and a stop-loss or a
// take-profit. Nodes failing this are neither copied nor saved.
bool StopOrder::Valid() const {
    return volume > 0 && (IsSet(stop) || IsSet(profit));
}

StopOrderPointer::StopOrderPointer(const StopOrderPointer& other) {
    // Copies the nodes only. Assign leaves count_ alone, so the shares held in the other list are
    // not taken over.
    Assign(other);
}

StopOrderPointer::~StopOrderPointer() {
    FreeNodes();
}

void StopOrderPointer::FreeNodes() {
    // Leaves head_ null, so the destructor can run this again after Release has already emptied
    // the list.
    while (head_) {
        StopOrder* next = head_->next;
        delete head_;
        head_ = next;
    }
}

void StopOrderPointer::Assign(const StopOrderPointer& other) {
    // Without this test, assigning a list to itself would free the nodes it is about to copy.
    if (&other == this) return;
    FreeNodes();
    StopOrder** tail = &head_;
    for (const StopOrder* n = other.head_; n; n = n->next) {
        if (!n->Valid()) continue;
        StopOrder* copy = new (std::nothrow) StopOrder(*n);
        // A failed allocation drops this one node; the later ones are still copied in order.
        if (!copy) continue;
        // The copied struct still points at the source list's next node. Left in place, both lists
        // would own the same tail.
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
}

// Each further position record that shares the list takes one of these; the record for which it
// was created stores the pointer without it.
StopOrderPointer* StopOrderPointer::AddRef() {
    ++count_;
    return this;
}

// True means the last share is gone and the nodes are freed, but the object itself is left for the
// caller to delete, as DeleteList does.
bool StopOrderPointer::Release() {
    if (count_ > 0) --count_;
    if (count_ > 0) return false;
    FreeNodes();
    return true;
}

bool StopOrderPointer::Remove(StopOrder* node) {
    // Walks the links rather than the nodes, so removing the head needs no special case. The match
    // is by address; a node that is not in this list is not freed and gives false.
    for (StopOrder** at = &head_; *at; at = &(*at)->next) {
        if (*at != node) continue;
        *at = node->next;
        delete node;
        return true;
    }
    return false;
}

void StopOrderPointer::Append(StopOrder* node) {
    // The list owns the node from here on. Clearing next keeps a stale link from joining foreign
    // nodes to the tail.
    node->next = nullptr;
    StopOrder** tail = &head_;
    while (*tail) tail = &(*tail)->next;
    *tail = node;
}

bool StopOrderPointer::AddStop(uint32_t stkptr, int volume, double stop, double trail, double profit, double reference,
                               int expiresToday) {
    // Prices are matched in thousandths, so rounding noise in the doubles does not keep equal
    // requests apart.
    const long long ks = Thousandths(stop), kp = Thousandths(profit);
    if (ks == 0) trail = 0;  // a floating stop exists only with a stop-loss
    const long long kt = Thousandths(trail);
    if (ks != 0 || kp != 0) {
        for (StopOrder* n = head_; n; n = n->next) {
            if (n->volume + volume > kMergeLimit) continue;
            if (Thousandths(n->stop) != ks || Thousandths(n->trail) != kt || Thousandths(n->profit) != kp) continue;
            // Only whether a node expires matters here, so an order for today never merges with a
            // standing one. A merged node keeps its own expiry and reference; the reference passed
            // in is dropped.
            if ((n->expiry == 0) != (expiresToday == 0)) continue;
            n->volume += volume;
            n->setTime = Now();
            return true;
        }
    }
    StopOrder* node = new (std::nothrow) StopOrder;
    if (!node) return false;
    node->stop = stop;
    node->trail = trail;
    node->profit = profit;
    node->reference = reference;
    // A trailing stop needs a price to trail from. The last quote supplies it if the caller gave
    // none; without a quote the trail is switched off and the node stays as a fixed order.
    if (IsSet(node->trail) && !IsSet(node->reference)) {
        PositionQuote quote;
        if (!ReadPositionQuote(stkptr, quote) || quote.last == 0)
            node->trail = 0;
        else
            node->reference = quote.last;
    }
    node->setTime = Now();
    node->volume = volume;
    node->expiry = expiresToday == 1 ? CurrentTradeDate() : 0;
    Append(node);
    return true;
}

void StopOrderPointer::RemoveEmpty(int keep) {
    StopOrder** at = &head_;
    // i counts the nodes of the list as it was on entry, removed ones included. With three empty
    // nodes and keep = 1, the first and third go and the second stays; a negative keep spares
    // none.
    for (int i = 0; *at; ++i) {
        StopOrder* n = *at;
        if (!n->Valid() && i != keep) {
            *at = n->next;
            delete n;
        } else {
            at = &n->next;
        }
    }
}

// Bubble sort that swaps contents, not links: each node keeps its address and place while its data
// moves. A StopOrder pointer held across a sort may therefore show a different order afterwards.
void StopOrderPointer::Sort(char direction) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (StopOrder* n = head_; n && n->next; n = n->next) {
            StopOrder* m = n->next;
            // Strictly greater, so equal nodes keep their order and are not swapped back and forth
            // forever.
            if (CompareStopNodes(direction, n->stop, n->profit, m->stop, m->profit) > 0) {
                // std::swap exchanges the next pointers too, which would make m point at itself.
                // Both links are saved first and put back after the swap.
                StopOrder* keepN = n->next;
                StopOrder* keepM = m->next;
                std::swap(*n, *m);
                n->next = keepN;
                m->next = keepM;
                swapped = true;
                break;  // restart from the head
            }
        }
    }
}

// Cuts the orders down to the units held, summed over all records of the same direction, hedge
// flag and contract. Volume is taken from the head on, so the list's order decides which nodes
// shrink first. With 5 held and stop nodes of 3 and 4, the excess is 2: the first drops to 1, the
// second keeps 4. Returns whether anything changed.
bool StopOrderPointer::TrimToPosition(const EArray<InvestorPosition_Lite>& positions,
                                      const InvestorPosition_Lite& line) {
    if (!head_) return false;
    long long held = 0;
    for (int i = 0; i < positions.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions.GetItems()[i];
        if (p.direction == line.direction && p.hedgeFlag == line.hedgeFlag && SameContract(p, line) && p.volume > 0)
            held += p.volume;
    }
    bool changed = false;
    auto cut = [&](long long excess, bool stopNodes) {
        StopOrder** at = &head_;
        while (*at && excess > 0) {
            StopOrder* n = *at;
            // The second pass takes only from nodes with a take-profit and no stop-loss. Nodes
            // with both were already brought within the held volume by the first pass.
            const bool takes = stopNodes ? IsSet(n->stop) : !IsSet(n->stop) && IsSet(n->profit);
            if (takes) {
                const long long c = std::min<long long>(n->volume, excess);
                n->volume -= static_cast<int32_t>(c);
                excess -= c;
                changed = true;
                if (n->volume <= 0) {
                    *at = n->next;
                    delete n;
                    // The link now names the following node, so at must not advance.
                    continue;
                }
            }
            at = &n->next;
        }
    };
    if (StopLossVolume() > held) cut(StopLossVolume() - held, true);
    // Must be computed after the first cut, which also lowers nodes carrying both prices. With 5
    // held, a node of 7 with both prices and a take-profit node of 2, the first cut leaves 5, the
    // sum here is 7 and the second node goes. Taken beforehand, the sum would be 9 and the excess
    // 4.
    if (TakeProfitVolume() > held) cut(TakeProfitVolume() - held, false);
    return changed;
}

// A node with both prices counts here and in TakeProfitVolume, so the two sums must not be added
// up; PricedVolume counts such a node once.
int StopOrderPointer::StopLossVolume() const {
    int v = 0;
    for (const StopOrder* n = head_; n; n = n->next)
        if (IsSet(n->stop)) v += n->volume;
    return v;
}

int StopOrderPointer::TakeProfitVolume() const {
    int v = 0;
    for (const StopOrder* n = head_; n; n = n->next)
        if (IsSet(n->profit)) v += n->volume;
    return v;
}

int StopOrderPointer::PricedVolume() const {
    int v = 0;
    for (const StopOrder* n = head_; n; n = n->next)
        if (n->Valid()) v += n->volume;
    return v;
}

// Unlike PricedVolume, this includes nodes that have no price set yet.
int StopOrderPointer::TotalVolume() const {
    int v = 0;
    for (const StopOrder* n = head_; n; n = n->next) v += n->volume;
    return v;
}

std::string StopFileBytes(const StopOrderPointer* list) {
    // A null or empty list still gives the 8-byte magic, so saving it overwrites earlier nodes and
    // loads back as an empty list.
    std::string bytes(kStopMagic2, sizeof kStopMagic2);
    for (const StopOrder* n = list ? list->Head() : nullptr; n; n = n->next) {
        if (!n->Valid()) continue;
        StopFileNode r;
        // Clears any padding too, so equal lists give equal bytes.
        memset(&r, 0, sizeof r);
        r.setTime = n->setTime.Value();
        r.volume = n->volume;
        r.stop = n->stop;
        r.trail = n->trail;
        r.profit = n->profit;
        r.reference = n->reference;
        r.expiry = n->expiry;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}

// Returns false only when the data is too short or the magic is unknown. A bad or expired record
// is skipped and the rest still loads. An incomplete record at the end sets torn, while the whole
// records before it are kept.
bool ParseStopFile(const std::string& bytes, int tradeDate, StopOrderPointer& list, bool& torn) {
    torn = false;
    if (bytes.size() < 8) return false;
    const bool v1 = memcmp(bytes.data(), kStopMagic1, 8) == 0;
    const bool v2 = memcmp(bytes.data(), kStopMagic2, 8) == 0;
    if (!v1 && !v2) return false;
    const size_t size = v2 ? sizeof(StopFileNode) : kStopFileNode1Size;
    const size_t count = (bytes.size() - 8) / size;
    torn = (bytes.size() - 8) % size != 0;
    for (size_t i = 0; i < count; ++i) {
        StopFileNode r;
        memset(&r, 0, sizeof r);
        // A version 1 record fills only the front of the zeroed struct. Its expiry is ignored
        // below, so such nodes do not expire.
        memcpy(&r, bytes.data() + 8 + i * size, size);
        // An order is still loaded on its expiry date and dropped from the next trading day on.
        if (v2 && r.expiry != 0 && r.expiry < tradeDate) continue;
        StopOrder node;
        memcpy(static_cast<void*>(&node.setTime), &r.setTime, sizeof r.setTime);
        node.volume = r.volume;
        node.stop = r.stop;
        node.trail = r.trail;
        node.profit = r.profit;
        node.reference = r.reference;
        node.expiry = v2 ? r.expiry : 0;
        if (!Finite(r) || !node.Valid()) continue;
        StopOrder* n = new (std::nothrow) StopOrder(node);
        if (n) list.Append(n);
    }
    return true;
}

// Reads stop, trail, profit and reference in that order: "3500,10,3600,3490," gives 3500, 10, 3600
// and 3490. A field without a number, or one that is not finite, becomes 0.
bool ParseStopIniValue(const char* value, double& stop, double& trail, double& profit, double& reference) {
    stop = trail = profit = reference = 0;
    if (!value) return false;
    int commas = 0;
    for (const char* p = value; *p; ++p) commas += *p == ',';
    // The loop below steps past a comma after each of the four fields, so with fewer than four
    // strchr would return null.
    if (commas < 4) return false;
    double* fields[4] = {&stop, &trail, &profit, &reference};
    const char* p = value;
    for (double* f : fields) {
        const double v = atof(p);
        *f = std::isfinite(v) ? v : 0;
        p = strchr(p, ',') + 1;
    }
    return true;
}

// File names, ini keys, the log and the search for files no longer held all go through this
// mapping. They must agree, or a line would not find its own file again.
char StopDirectionChar(char direction) {
    return direction == kPositionLong || direction == kPositionShort ? direction : '1';
}

std::string StopFilePath(const InvestorPosition_Lite& position) {
    const std::string folder = AccountFolder();
    char name[48];
    snprintf(name, sizeof name, "%.*s%c%c", int(strnlen(position.code, sizeof position.code)), position.code,
             StopDirectionChar(position.direction), position.hedgeFlag);
    // An empty path means the line cannot be stored: no account folder, no code, no hedge flag, or
    // a code that does not make a plain file name. SaveOne and Load both test for it.
    if (folder.empty() || !position.code[0] || !position.hedgeFlag || !IsPlainFileName(name)) return {};
    return folder + "stoporder\\" + name + ".sto";
}

int CurrentTradeDate() {
    // Zeroed so that without the API call the text is empty and the date is 0. ParseStopFile then
    // treats no positive expiry as past.
    char day[64] = {};
    if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
    day[sizeof day - 1] = 0;
    return atoi(day);
}

void SortStopOrders(InvestorPosition_Lite& position) {
    if (position.stopList) position.stopList->Sort(position.direction);
}

int CountPositionStopOrders(const InvestorPosition_Lite& position) {
    int count = 0;
    if (position.stopList)
        for (const StopOrder* n = position.stopList->Head(); n; n = n->next) ++count;
    return count;
}

// Reports the stop and the take-profit a moving price would reach first: for a long position the
// highest stop and the lowest take-profit, for a short one the reverse. Long stops of 3500 × 2,
// 3520 × 1 and 3520 × 3 give 3520 with volume 4. Zeros mean none set.
void GetStopSummary(const InvestorPosition_Lite& position, double& stop, int& stopVolume, double& profit,
                    int& profitVolume) {
    stop = profit = 0;
    stopVolume = profitVolume = 0;
    if (!position.stopList) return;
    const bool isLong = position.direction == kPositionLong;
    for (const StopOrder* n = position.stopList->Head(); n; n = n->next) {
        if (IsSet(n->stop) && (stop == 0 || (isLong ? n->stop > stop : n->stop < stop))) stop = n->stop;
        if (IsSet(n->profit) && (profit == 0 || (isLong ? n->profit < profit : n->profit > profit))) profit = n->profit;
    }
    // A second pass, because the chosen prices are known only after the first. Exact comparison
    // works since each was copied from a node.
    for (const StopOrder* n = position.stopList->Head(); n; n = n->next) {
        if (stop != 0 && n->stop == stop) stopVolume += n->volume;
        if (profit != 0 && n->profit == profit) profitVolume += n->volume;
    }
}

bool TrimStopOrders(EArray<InvestorPosition_Lite>& positions, InvestorPosition_Lite& position) {
    if (!position.stopList) return false;
    return position.stopList->TrimToPosition(positions, position);
}

bool AddStopOrder(EArray<InvestorPosition_Lite>& positions, InvestorPosition_Lite& position, int volume, double stop,
                  double trail, double profit, double reference, int expiresToday) {
    // A request with nothing to set counts as success; false is left for a failed allocation.
    if (volume <= 0 || (!IsSet(stop) && !IsSet(profit))) return true;
    if (!position.stopList) {
        StopOrderPointer* list = new (std::nothrow) StopOrderPointer;
        if (!list) return false;
        position.stopList = list;
        for (int i = 0; i < positions.GetCount(); ++i) {
            InvestorPosition_Lite& p = positions.GetItems()[i];
            // The record itself is skipped by address: it already holds the new list, and
            // DeleteList would free it.
            if (&p == &position || !SameLine(p, position)) continue;
            // All records of one line must share one list, so whatever this one held is given up
            // first.
            DeleteList(p.stopList);
            p.stopList = list->AddRef();
        }
    }
    return position.stopList->AddStop(position.stkptr, volume, stop, trail, profit, reference, expiresToday);
}

void ReleasePositionStopOrders(EArray<InvestorPosition_Lite>& positions) {
    // A shared list survives until the last record holding it is reached.
    for (int i = 0; i < positions.GetCount(); ++i) DeleteList(positions.GetItems()[i].stopList);
}

void StopFiles::ReportSaveFailure() {
    log_.Write(0, "2|写文件失败，止损止盈设置无法保存");
    if (failureShown_) return;
    // Set before the box opens, because MessageBoxA runs a message loop and another save failing
    // meanwhile would open a second box. The log line above is written for each failure.
    failureShown_ = true;
    MessageBoxA(frame_.FrameWindow(), "写文件失败，止损止盈设置无法保存。  ", "错误",
                MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// False when the file could not be written.
bool StopFiles::SaveOne(const InvestorPosition_Lite& position) {
    const std::string path = StopFilePath(position);
    if (path.empty()) {
        char text[128];
        snprintf(text, sizeof text, "2|代码%.31s不能作文件名，止损止盈设置不保存", position.code);
        log_.Write(0, text);
        return true;  // nothing to keep on disk, and no write failed
    }
    // CreateDirectoryA makes one level at a time, so the account folder comes first. A folder that
    // already exists only makes the call fail, which is ignored.
    CreateDirectoryA(AccountFolder().c_str(), nullptr);
    CreateDirectoryA((AccountFolder() + "stoporder\\").c_str(), nullptr);
    const std::string bytes = StopFileBytes(position.stopList);
    if (ReplaceFileWhole(path, bytes.data(), bytes.size())) return true;
    ReportSaveFailure();
    return false;
}

namespace {

// The listed file names of the stoporder folder.
std::vector<std::string> ListStopFiles(const std::string& folder) {
    // The names are collected first, so Load deletes files after the search handle is closed.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*.sto").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        names.emplace_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The result is the reverse of SaveOne's: true means at least one file could not be written. A
// null position saves every record, going on after a failure.
bool StopFiles::Save(InvestorPosition_Lite* position, bool notify) {
    bool failed = false;
    if (position) {
        failed = !SaveOne(*position);
    } else {
        for (int i = 0; i < positions_.GetCount(); ++i) failed |= !SaveOne(positions_.GetItems()[i]);
    }
    if (notify) Log();
    return failed;
}

bool StopFiles::Load(int tradeDate, bool positionsWhole) {
    const std::string account = AccountFolder();
    if (account.empty()) return false;
    const std::string folder = account + "stoporder\\";
    EArray<InvestorPosition_Lite>& positions = positions_;
    bool allocFailed = false;

    // Files of lines no longer held go; only names the listing found are deleted.
    for (const std::string& name : positionsWhole ? ListStopFiles(folder) : std::vector<std::string>{}) {
        if (name.size() < 11) continue;
        // The name is code, direction, hedge flag and ".sto": "rb251031.sto" splits into code
        // rb2510, direction 3 and hedge flag 1.
        const char dir = name[name.size() - 6], hedge = name[name.size() - 5];
        const std::string code = name.substr(0, name.size() - 6);
        bool held = false;
        for (int i = 0; i < positions.GetCount() && !held; ++i) {
            const InvestorPosition_Lite& p = positions.GetItems()[i];
            held = StopDirectionChar(p.direction) == dir && p.hedgeFlag == hedge && SameCode(p.code, code.c_str());
        }
        if (held) continue;
        char text[160];
        snprintf(text, sizeof text, "1|由于没有持仓，删除%s%s%s止损设置", code.c_str(),
                 dir == kPositionLong ? "买" : "卖", hedge == kHedgeSpeculation ? "投机" : "保值");
        log_.Write(0, text);
        DeleteFileA((folder + name).c_str());
    }

    const std::string ini = account + "stopordr.ini";
    // Decided once for all lines: while the ini exists, no .sto file is read.
    const bool fromIni = FileExists(ini);
    for (int j = 0; j < positions.GetCount(); ++j) {
        InvestorPosition_Lite& p = positions.GetItems()[j];
        DeleteList(p.stopList);
        bool shared = false;
        // An earlier record of the same line already settled the list. This one takes a share of
        // it, or stays without one if the earlier record has none.
        for (int i = 0; i < j && !shared; ++i) {
            const InvestorPosition_Lite& earlier = positions.GetItems()[i];
            if (!SameLine(earlier, p)) continue;
            shared = true;
            if (earlier.stopList) p.stopList = earlier.stopList->AddRef();
        }
        if (shared) continue;
        if (!fromIni) {
            const std::string path = StopFilePath(p);
            std::string bytes;
            if (path.empty() || !ReadFileWhole(path, bytes)) continue;
            StopOrderPointer* list = new (std::nothrow) StopOrderPointer;
            if (!list) {
                allocFailed = true;
                continue;
            }
            bool torn = false;
            if (!ParseStopFile(bytes, tradeDate, *list, torn)) {
                delete list;
                // Moved away before the final loop writes a new file under the same name.
                MoveDamagedFileAside(path.c_str());
                continue;
            }
            if (torn) MoveDamagedFileAside(path.c_str());  // the whole records are kept and written back below
            p.stopList = list;
            continue;
        }
        char key[48], value[64] = {};
        snprintf(key, sizeof key, "%.*s%c%c", int(strnlen(p.code, sizeof p.code)), p.code,
                 StopDirectionChar(p.direction), p.hedgeFlag);
        GetPrivateProfileStringA("Stop", key, "", value, sizeof value, ini.c_str());
        double stop, trail, profit, reference;
        if (!ParseStopIniValue(value, stop, trail, profit, reference)) continue;
        if (p.volume < 1 || (!IsSet(stop) && !IsSet(profit))) continue;
        StopOrderPointer* list = new (std::nothrow) StopOrderPointer;
        StopOrder* node = list ? new (std::nothrow) StopOrder : nullptr;
        if (!node) {
            delete list;
            allocFailed = true;
            continue;
        }
        node->stop = stop;
        // Same rule as in AddStop: no trail without a stop-loss.
        node->trail = IsSet(stop) ? trail : 0;
        node->profit = profit;
        node->reference = reference;
        node->setTime = Now();
        // The ini value carries no volume, so its one node covers all units of this record.
        node->volume = p.volume;
        list->Append(node);
        p.stopList = list;
    }
    // Only after the loop above, which reads a key from it for each line.
    DeleteFileA(ini.c_str());

    for (int j = 0; j < positions.GetCount(); ++j) {
        InvestorPosition_Lite& p = positions.GetItems()[j];
        // Sorting comes before trimming because the trim takes volume from the head of the list.
        // For records sharing a list the later rounds find it already sorted and cut, and write
        // the same file again.
        SortStopOrders(p);
        TrimStopOrders(positions, p);
        Save(&p, false);
    }
    Log();
    return allocFailed;
}

namespace {

// One node's 3006 text, "code|dir|hedge|volume|stop|trail|profit|reference|expiry" with the prices as "%.3f" writes
// them: to_chars rounds exactly as printf does, at a fraction of its cost, and a trailing move logs every node.
void StopLogText(const InvestorPosition_Lite& p, const StopOrder& n, char (&text)[256]) {
    bool plain = true;
    // Also false for a value that is not a number. Below this bound a price takes at most 20
    // characters, so the whole text stays under 150 and the unchecked writes below fit the buffer.
    for (double price : {n.stop, n.trail, n.profit, n.reference}) plain = plain && std::fabs(price) < 1e15;
    if (!plain) {
        // Out of the prices' range (or not a number): printf's own width, still within the buffer.
        snprintf(text, sizeof text, "%.31s|%c|%c|%i|%.3f|%.3f|%.3f|%.3f|%i", p.code, StopDirectionChar(p.direction),
                 p.hedgeFlag, n.volume, n.stop, n.trail, n.profit, n.reference, n.expiry);
        return;
    }
    char* at = text;
    // One byte is held back for the terminator, which to_chars does not write.
    char* const end = text + sizeof text - 1;
    const size_t code = strnlen(p.code, 31);
    memcpy(at, p.code, code);
    at += code;
    *at++ = '|';
    *at++ = StopDirectionChar(p.direction);
    *at++ = '|';
    *at++ = p.hedgeFlag;
    *at++ = '|';
    at = std::to_chars(at, end, n.volume).ptr;
    for (double price : {n.stop, n.trail, n.profit, n.reference}) {
        *at++ = '|';
        at = std::to_chars(at, end, price, std::chars_format::fixed, 3).ptr;
    }
    *at++ = '|';
    at = std::to_chars(at, end, n.expiry).ptr;
    *at = 0;
}

}  // namespace

void StopFiles::Log() {
    for (int i = 0; i < positions_.GetCount(); ++i) {
        const InvestorPosition_Lite& p = positions_.GetItems()[i];
        if (!p.stopList || !p.stopList->Head()) continue;
        // When two records share a list, the one whose positionKind is 2 writes it, so the same
        // nodes are not logged twice.
        if (p.stopList->Count() == 2 && p.positionKind != 2) continue;
        for (const StopOrder* n = p.stopList->Head(); n; n = n->next) {
            char text[256];
            StopLogText(p, *n, text);
            log_.Write(3006, text);
        }
    }
    // The empty record closes the batch and is written even when no line has any node, so a reader
    // can tell that the set is complete.
    log_.Write(3006, "");
}
