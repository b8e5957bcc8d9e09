// The info client's replies besides the history: server notices, the password-change answer, the same-account
// notice, the step-wise renewal of a market's name table with its extra codes and bond values, the bond
// information, server rankings handed over as files, and the system and real-time message files.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/config_manager.h"
#include "core/dir_helpers.h"
#include "core/efile.h"
#include "core/guarded_heap.h"
#include "core/login_result.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/request_queue.h"
#include "net/startup_downloads.h"
#include "net/wire_fields.h"
#include "win32/fileapi.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Size of the block handed to the main frame; shorter notices are padded with zeros to this
// length.
constexpr int kSameAccountNotice = 148;
constexpr int kMessageRecord = 234;
// Two bytes of market code, two of instrument index, then the current and the reference value as
// 32-bit integers.
constexpr int kSpeedRecord = 12;
constexpr const char* kSystemMessages = ".\\SYSMSG.TMP";
constexpr const char* kRealtimeMessages = ".\\RTMSG.TMP";
// Stops the build if a change to QuoteRecord moves the field that ReplyRanking fills.
static_assert(offsetof(QuoteRecord, fastChange) == 74);

// The outcome of the post is not passed on, so code that hands over allocated memory calls
// PostMessage itself and frees the block on failure.
void PostToFrame(UINT message, WPARAM w, LPARAM l) {
    if (MainFrameHandle) PostMessage(MainFrameHandle, message, w, l);
}

// Appends to a file; false when it cannot be opened or written whole.
bool AppendBytes(const std::string& path, const char* data, size_t size) {
    int32_t h = EFileOpen(path.c_str(), "ab", 0);
    if (h == -1) return false;
    // With an element size of 1 the returned count is in bytes and can be compared with size
    // directly. Nothing to write counts as success.
    bool whole = size == 0 || EFileWrite(h, data, 1, uint32_t(size)) == size;
    EFileClose(h);
    return whole;
}

// A file made here and nowhere else: creation fails when the name exists, so no planted file or link is followed.
bool CreateExclusive(const std::string& path, const std::string& content) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = content.empty() ||
                 (WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size());
    CloseHandle(h);
    if (!whole) DeleteFileA(path.c_str());
    return whole;
}

}  // namespace

// Byte 2 is a level, and notices below 20 are dropped. The text from byte 3 on may lack a NUL, so
// its length is bounded by the body and cut to fit errorText_. The posted message carries no text.
void TNormalClnt::ReplyNotice(const char* body, int length) {
    if (length < 3 || uint8_t(body[2]) < 20) return;
    const size_t n = strnlen(body + 3, size_t(length - 3));
    snprintf(errorText_, sizeof errorText_, "%.*s", int(n), body + 3);
    PostToFrame(WM_SERVER_NOTICE, 0, 0);
}

void TNormalClnt::ReplyPasswordChanged() {
    snprintf(errorText_, sizeof errorText_, "%s  ", "用户密码修改成功，下次登录时请使用新密码。");
    PostToFrame(WM_SERVER_NOTICE, 0, 0);
}

// Returns -1 when the notice carries this session's own token, even if it could not be delivered
// to the frame, and 0 for any other notice.
int TNormalClnt::ReplySameAccount(const char* body, int length) {
    if (length < 4 || Get32(body) != granted_.token) return 0;
    auto* copy = static_cast<char*>(GuardedAlloc(kSameAccountNotice));
    if (copy) {
        memset(copy, 0, kSameAccountNotice);
        memcpy(copy, body, size_t(length < kSameAccountNotice ? length : kSameAccountNotice));
        // Once posted, the block belongs to the window that receives it; it is freed here only
        // when no message went out.
        if (!MainFrameHandle || !PostMessage(MainFrameHandle, WM_CONNECTION_LOST, 2, LPARAM(copy))) GuardedFree(copy);
    }
    return -1;
}

// Packets pile up in the market's codetemp file. After the last packet of a reply the frame is
// either told to go on with the next part, or the collected table replaces the one in memory and
// on disk.
void TNormalClnt::ReplyNameTablePart(const char* body, int length, bool last) {
    if (length < kNameTableHeadSize) return;
    const uint8_t index = FindMarketByCode(int16_t(Get16(body + 6)));
    TMarketData* market = index == 255 ? nullptr : GetMarket(index);
    if (!market || !market->nameTable) return;
    const std::string codetemp = MarketTableFile(*market, "codetemp");
    if (codetemp.empty()) return;
    EMakeDirPath(market->MarketFolder().c_str());
    const int entries = (length - kNameTableHeadSize) / kServerNameItemSize;
    std::string widened;
    widened.reserve(size_t(entries) * sizeof(NAMEITEM));
    for (int e = 0; e < entries; ++e) {
        NAMEITEM item;
        memset(&item, 0, sizeof item);
        // The server's item is shorter than NAMEITEM: it fills the front, and the rest stays zero.
        // The market field is then set to this client's own table index.
        memcpy(&item, body + kNameTableHeadSize + e * kServerNameItemSize, kServerNameItemSize);
        item.market = index;
        widened.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    AppendBytes(codetemp, widened.data(), widened.size());
    if (!last) return;

    // The high word carries the market index and the low word the step: for market 2, step 3 is
    // posted as 0x20003.
    const WPARAM step = WPARAM(index) << 16;
    // More parts are due while the first two numbers add up to less than the third: 1000 and 500
    // against 2000 asks on, 1500 and 500 finishes. The codetemp file stays, as the next part is
    // appended to it.
    if (Get16(body + 8) + Get16(body + 10) < Get16(body + 12)) {
        void* head = malloc(kNameTableHeadSize);
        if (!head) return;
        // The frame gets its own copy of the head, because body does not outlive this call. The
        // receiver owns it after a successful post.
        memcpy(head, body, kNameTableHeadSize);
        if (!MainFrameHandle || !PostMessage(MainFrameHandle, WM_CODE_TABLE_RENEWED, step + 1, LPARAM(head)))
            free(head);
        return;
    }
    // Extra codes are matched to instruments by position, 21 bytes each, so the old ones would
    // belong to the wrong entries of the new table.
    if (market->extraCodes) memset(market->extraCodes, 0, size_t(market->capacity) * 21);
    std::string table = ReadFileWhole(codetemp);
    size_t count = table.size() / sizeof(NAMEITEM);
    // Only the copy in memory is limited to the capacity; the file below receives the whole
    // collected table.
    if (count > market->capacity) count = market->capacity;
    memcpy(market->nameTable, table.data(), count * sizeof(NAMEITEM));
    ReplaceFileWhole(MarketTableFile(*market, "nametbl"), table.data(), table.size());
    // Removed once it is used up, or the next renewal would append to the old entries.
    DeleteFileA(codetemp.c_str());
    FinishNameEntries(*market, int(count));
    market->NameTableChanged();
    // Bond values come before extra codes: ReplyBondValues itself goes on to step 2 where it is
    // needed. The reload notice is posted at once only when neither step follows.
    if (market->HasBondVarieties() && ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "EnableBonds", 1) > 0)
        PostToFrame(WM_CODE_TABLE_RENEWED, step + 3, 0);
    else if (market->extraCodes)
        PostToFrame(WM_CODE_TABLE_RENEWED, step + 2, 0);
    else
        PostToFrame(WM_SERVER_PUSH, WPARAM(kServerPushMarketReload) << 16, index);
}

void TNormalClnt::ReplyExtraCodes(const char* body, int length, bool last) {
    if (length < 6) return;
    const uint8_t index = FindMarketByCode(int16_t(Get16(body)));
    TMarketData* market = index == 255 ? nullptr : GetMarket(index);
    if (!market || !market->extraCodes) return;
    TakeExtraCodes(*market, body + 6, (length - 6) / 42);
    if (!last) return;
    // The buffer has room for the full capacity, but only the slots of existing instruments are
    // stored.
    ReplaceFileWhole(MarketTableFile(*market, "nametble"), market->extraCodes, size_t(market->instrumentCount) * 21);
    PostToFrame(WM_SERVER_PUSH, WPARAM(kServerPushMarketReload) << 16, index);
}

void TNormalClnt::ReplyBondsInfo(const char* body, int length, bool last) {
    // The length test also keeps the unsigned subtraction from wrapping; a body of exactly 28
    // bytes merges no records.
    if (length > 27)
        MergeBondRecords(kBondsInfoPath, body + 28, size_t(length - 28) / kBondInfoFileRecord, kBondInfoFileRecord);
    if (last) PostToFrame(WM_SERVER_PUSH, WPARAM(kServerPushBondInfo) << 16, 0);
}

void TNormalClnt::ReplyBondValues(const char* body, int length, bool last) {
    if (length < 3) return;
    if (length > 23)
        MergeBondRecords(kBondValuePath, body + 24, size_t(length - 24) / kBondValueFileRecord, kBondValueFileRecord);
    if (!last) return;
    const uint8_t index = FindMarketByCode(int16_t(Get16(body + 1)));
    TMarketData* market = index == 255 ? nullptr : GetMarket(index);
    if (!market) return;
    // Markets of this kind still need their extra codes, so the renewal goes on with step 2; for
    // the others it ends here with the reload notice.
    if (market->info.kind == 1)
        PostToFrame(WM_CODE_TABLE_RENEWED, (WPARAM(index) << 16) + 2, 0);
    else
        PostToFrame(WM_SERVER_PUSH, WPARAM(kServerPushMarketReload) << 16, index);
}

// Packets are gathered in sortdata.tmp without their first byte. After the last one, mode 1 writes
// the values into the quotes, while modes 0 and 2 pass the content to a window as a numbered file.
void TNormalClnt::ReplyRanking(const char* body, int length, bool last) {
    // A reply nobody asked for is not written anywhere.
    if (TheRequestQueue.FindPendingSort(nullptr, nullptr) < 0) return;
    const bool haveFolder = TempFolder[0] != '\0';
    const std::string sortdata = std::string(TempFolder) + "sortdata.tmp";
    if (haveFolder) {
        if (header_.packetIndex == 0) {
            // A leftover of an earlier reply must go first, because CreateExclusive refuses an
            // existing name.
            DeleteFileA(sortdata.c_str());
            CreateExclusive(sortdata, std::string(body + 1, size_t(length - 1)));
        } else {
            AppendBytes(sortdata, body + 1, size_t(length - 1));
        }
    }
    if (!last) return;
    uint32_t requester = 0, requestId = 0;
    const int mode = TheRequestQueue.FindPendingSort(&requester, &requestId);
    if (mode < 0 || !haveFolder) return;
    if (mode == 1) {
        const std::string records = ReadFileWhole(sortdata);
        DeleteFileA(sortdata.c_str());
        // Stops before an incomplete record at the end. Records for an unknown market or an
        // instrument index beyond the table are skipped.
        for (size_t at = 0; at + kSpeedRecord <= records.size(); at += kSpeedRecord) {
            const char* r = records.data() + at;
            const uint8_t index = FindMarketByCode(int16_t(Get16(r)));
            TMarketData* market = index == 255 ? nullptr : GetMarket(index);
            const uint16_t instrument = Get16(r + 2);
            if (!market || !market->quotes || instrument >= market->instrumentCount) continue;
            const int32_t current = GetI32(r + 4), reference = GetI32(r + 8);
            // The change in percent: 1050 against 1000 gives 5.0. Working in double keeps the
            // difference from overflowing 32 bits, and a zero reference gives 0 instead of a
            // division by zero.
            market->quotes[instrument].fastChange =
                reference == 0 ? 0.0f : float((double(current) - reference) * 100.0 / reference);
        }
        if (RankingDelivery* delivery = GetRankingDelivery()) delivery->RepaintSpeedColumn(requester);
        return;
    }
    const std::string content = ReadFileWhole(sortdata);
    DeleteFileA(sortdata.c_str());
    std::minstd_rand draw(GetTickCount());
    int number = -1;
    char path[300];
    for (int attempt = 0; attempt < 32768 && number < 0; ++attempt) {
        const int n = int(draw() % 32768);
        snprintf(path, sizeof path, "%s%d.tmp", TempFolder, n);
        // The attribute test merely skips names in use; the exclusive creation decides, should the
        // name appear in between. Draws may repeat, so the number of attempts is bounded.
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && CreateExclusive(path, content)) number = n;
    }
    if (number < 0) return;
    HWND target = nullptr;
    if (mode == 2) {
        // In mode 2 the requester number is itself a window handle, and that window may have
        // closed since it asked. In mode 0 the delivery object looks the window up.
        target = IsWindow(HWND(uintptr_t(requester))) ? HWND(uintptr_t(requester)) : nullptr;
    } else if (mode == 0) {
        if (RankingDelivery* delivery = GetRankingDelivery()) target = delivery->FindCellWindow(requester);
    }
    // Only the number travels: 1234 stands for "1234.tmp" in the temp folder. The request id tells
    // the window which of its requests is answered.
    if (target) PostMessage(target, WM_SORT_RESULT, WPARAM(number), LPARAM(requestId));
}

void TNormalClnt::ReplyMessages(const char* body, int length, bool last) {
    if (length < 12) return;
    const int subKind = Get16(body);
    const uint32_t count = Get32(body + 8);
    // The length must match the count exactly: two records need 12 + 468 = 480 bytes. The product
    // is taken in 64 bits, so a huge count cannot wrap round to a fitting size.
    if (uint32_t(length - 12) != uint64_t(count) * kMessageRecord || count == 0) return;
    const char* records = body + 12;
    bool written = false;
    if (subKind == 1) {
        written = ReplaceFileWhole(kSystemMessages, records, size_t(count) * kMessageRecord);
    } else if (subKind == 2 || subKind == 3) {
        const std::string held = ReadFileWhole(kRealtimeMessages);
        uint32_t skip = 0;
        // Each record starts with a number, taken to rise through the list. With 57 last in the
        // file, incoming 56, 57, 58 skips two. A file that does not end on a record boundary is
        // not compared, so everything counts as new.
        if (!held.empty() && held.size() % kMessageRecord == 0) {
            const uint32_t lastHeld = Get32(held.data() + held.size() - kMessageRecord);
            while (skip < count && Get32(records + size_t(skip) * kMessageRecord) <= lastHeld) ++skip;
        }
        // The file is replaced, not extended, so afterwards it holds just the new messages. With
        // nothing new it stays as it is and no notice is posted.
        if (skip < count)
            written = ReplaceFileWhole(kRealtimeMessages, records + size_t(skip) * kMessageRecord,
                                       size_t(count - skip) * kMessageRecord);
    }
    if (written && last) PostToFrame(WM_SERVER_PUSH, (WPARAM(kServerPushSystemMessage) << 16) + WPARAM(subKind), 0);
}
