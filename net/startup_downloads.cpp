// The info client's start-up downloads, blocking on the login or re-login thread: the market definitions, the
// name-table heads with the market clocks, the system files by the server's list, the block files, the bond
// files, and a market's whole name table.
#include "net/startup_downloads.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "analytics/options_xml_parser.h"
#include "core/config_manager.h"
#include "core/dir_helpers.h"
#include "core/efile.h"
#include "core/holiday_tables.h"
#include "core/string_helpers.h"
#include "core/text_case.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "marketdata/user_market_tree.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "net/wire_fields.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/profile_text.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Fetches from the info server, one blocking request after another, the tables and settings kept
// under ..\cfg and in the market folders. DownloadSystemFiles fixes the order of the login's
// steps; the name-table functions are entered separately. Each step sends a RequestRecord and
// reads packets with ReadReply, which leaves them in header_, currentBody_ and currentBodyLength_
// for the step to check. What goes to disk is put together in memory and written whole.
// StepTimedOut turns the shared timedOut_ flag into the error text of the step that was running.
constexpr const char* kMarketInfoPath = "..\\cfg\\mkinfo.cfg";
constexpr const char* kBlockFolder = "..\\cfg\\Block\\";
// A market entry takes 54 bytes in the reply, but only its first 43 go into MKTINFO; the walk
// still steps by 54.
constexpr int kMarketEntry = 54;
constexpr int kMarketKept = 43;
constexpr int kVarietyEntry = 54;
// Every system-file packet starts with these 48 bytes, with the file's total size at offset 32 and
// its stamp at 36; file bytes follow.
constexpr int kSystemFileHead = 48;
// No system file the terminal uses comes near this; a larger total is a broken reply.
constexpr uint32_t kMaxSystemFile = 64u << 20;
constexpr int kBlockTypeEntry = 37;
constexpr int kBlockIndexHead = 9;
// An index entry has the block id at offset 0 and its version at offset 21.
constexpr int kBlockIndexEntry = 25;
// A block's id is at offset 1 of its head and its member count at offset 5. A block of 3 members
// thus takes 7 + 3 * 23 = 76 bytes.
constexpr int kBlockHead = 7;
constexpr int kBlockMember = 23;
constexpr int kBlocksPerRequest = 10;
constexpr int kExtraCodeEntry = 42;
constexpr DWORD kDripPauseMs = 200;
constexpr DWORD kDripPauseStepMs = 50;

int SettingInt(const char* key, int fallback) {
    return ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", key, fallback);
}

bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void Progress(HWND window, int step) {
    if (window) PostMessage(window, WM_LOGIN_PROGRESS_CONFIG, 0, step);
}

// The server's stamp yyyymmddhh as the file's last-write time (UTC, as the request reports it).
void StampFile(const char* path, uint32_t stamp) {
    // Each division drops digits from the right: / 10000 removes ddhh, and % 100 then leaves mm.
    SYSTEMTIME t{};
    t.wYear = WORD(stamp / 1000000);
    t.wMonth = WORD(stamp / 10000 % 100);
    t.wDay = WORD(stamp / 100 % 100);
    t.wHour = WORD(stamp % 100);
    FILETIME ft;
    // A stamp that is no real date, such as 0 with its month 0, is refused here, and the file
    // keeps the time of its writing.
    if (!SystemTimeToFileTime(&t, &ft)) return;
    HANDLE h =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

// The bond key: market id and the code up to its end within the 21 bytes.
std::string BondKey(const char* record) {
    // The market id is taken by length, so a zero byte in it stays part of the key. Bytes behind
    // the code's terminator do not count: records that differ only there share a key.
    return std::string(record, 2) + std::string(record + 2, strnlen(record + 2, 21));
}

// Why a system file from the server cannot stand in for the copy held; empty when its reader would take it.
std::string SystemFileProblem(const char* name, const std::string& file) {
    std::string why;
    if (EqualsNoCase(name, "usrmkt.dat")) return CUserMarketMgr::CheckWrittenFile(file, &why) ? std::string() : why;
    const char* dot = strrchr(name, '.');
    if (dot && EqualsNoCase(dot, ".ini")) {
        why = VxProfileTextProblem(file.data(), file.size());
        if (!why.empty()) return why;
        // Keys stand in sections: a settings file without one holds nothing its readers look at.
        for (size_t at = 0; at < file.size();) {
            size_t end = file.find('\n', at);
            if (end == std::string::npos) end = file.size();
            // Skips blanks and the three bytes of a UTF-8 byte order mark. A line feed is not
            // skipped, so on an empty line first equals end and the test below fails.
            size_t first = file.find_first_not_of(" \t\xEF\xBB\xBF", at);
            if (first < end && file[first] == '[' && file.find(']', first) < end) return {};
            at = end + 1;
        }
        return "no section";
    }
    if (dot && EqualsNoCase(dot, ".xml")) {
        UtilitySpace::OptionsXMLParser list;
        if (!list.ParseText(file)) return "not a well-formed XML document";
    }
    return {};
}

}  // namespace

// Adds a ban on control characters to the plain-name check. The unsigned cast matters: bytes from
// 0x80 up, as in Chinese names, would be negative as signed char and fail the comparison with
// 0x20.
bool IsSafeServerFileName(const char* name) {
    if (!IsPlainFileName(name)) return false;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}

// Lays records over the file by bond key: a known key is overwritten in place, a new one is
// appended, and the order of the rest stays. Without keepFile the result holds the given records
// alone. BondKey reads 23 bytes of a record, so recordSize must not be smaller.
bool MergeBondRecords(const char* path, const char* records, size_t count, size_t recordSize, bool keepFile) {
    std::string file = keepFile ? ReadFileWhole(path) : std::string();
    // Cuts off an incomplete record at the end, which would shift everything appended after it:
    // with 40-byte records, 100 bytes become 80.
    file.resize(file.size() / recordSize * recordSize);
    std::unordered_map<std::string, size_t> where;
    where.reserve((file.size() / recordSize + count) * 2);
    // When the file holds a key twice, emplace keeps the first offset, and that copy is the one
    // updated.
    for (size_t at = 0; at < file.size(); at += recordSize) where.emplace(BondKey(file.data() + at), at);
    for (size_t i = 0; i < count; ++i) {
        const char* record = records + i * recordSize;
        // The size before the append is the offset the new record will get. A key repeated within
        // the incoming records therefore finds its earlier copy, and the last one wins.
        auto [it, fresh] = where.emplace(BondKey(record), file.size());
        if (fresh)
            file.append(record, recordSize);
        else
            memcpy(&file[it->second], record, recordSize);
    }
    return ReplaceFileWhole(path, file.data(), file.size());
}

// Empty when the market has no folder, so a caller can tell that there is no place for its tables.
std::string MarketTableFile(const TMarketData& market, const char* kind) {
    std::string folder = market.MarketFolder();
    if (folder.empty()) return folder;
    return folder + kind + "." + market.info.extension;
}

void FinishNameEntries(TMarketData& market, int count) {
    for (int i = 0; i < count; ++i) {
        NAMEITEM& item = market.nameTable[i];
        item.market = market.marketIndex;
        item.ownIndex = uint16_t(i);
        // Terminated before trimming, since a field filled to its last byte would have no end for
        // the trim to find.
        item.code[sizeof item.code - 1] = '\0';
        item.name[sizeof item.name - 1] = '\0';
        TrimRightSpaces(item.code);
        TrimRightSpaces(item.name);
    }
    // Set last, once the entries are complete. TakeExtraCodes searches only up to this count, so
    // it has to run after this function.
    market.instrumentCount = uint16_t(count);
}

// Each 42-byte entry is an instrument code of 21 bytes followed by 21 bytes of extra code, stored
// in the row of the first instrument with that code. An entry whose code is not in the name table
// is passed over.
void TakeExtraCodes(TMarketData& market, const char* entries, int count) {
    if (!market.extraCodes || !market.nameTable) return;
    for (int e = 0; e < count; ++e) {
        const char* entry = entries + e * kExtraCodeEntry;
        // One byte longer than the field and zeroed, so the copied 21 bytes are always terminated
        // for strcmp.
        char code[22] = {};
        memcpy(code, entry, 21);
        for (int i = 0; i < market.instrumentCount; ++i)
            if (strcmp(market.nameTable[i].code, code) == 0) {
                memcpy(market.extraCodes[i], entry + 21, 21);
                market.extraCodes[i][20] = '\0';
                break;
            }
    }
    market.TradeCodesChanged();
}

bool TNormalClnt::ReadReply() {
    // Cleared first so that nothing of the previous packet's header is taken for this one's.
    header_ = FrameHeader{};
    return ReadReplyHeader() && ReadReplyBody() >= 0;
}

bool TNormalClnt::PacketInOrder(int& next) const {
    // The packets of one reply come in order; a repeated or skipped one would keep a loop asking for ever.
    return header_.packetIndex == next++;
}

// False leaves errorText_ untouched, so the caller can put its own text there; true has already
// written the text.
bool TNormalClnt::StepTimedOut(const char* what) {
    if (!timedOut_) return false;
    snprintf(errorText_, sizeof errorText_, "下载%s超时", what);
    return true;
}

// Returns 0 when the login may go on and 2 when it must end, with errorText_ set. Only the market
// table is indispensable: system files, blocks and bonds may fail without stopping the login
// unless the failure was a timeout.
int TNormalClnt::DownloadSystemFiles(HWND window) {
    Progress(window, 1);
    if (DownloadMarketInfo() < 0) {
        if (!StepTimedOut("市场信息")) snprintf(errorText_, sizeof errorText_, "%s", "市场信息下载失败");
        return 2;
    }
    // A step that ran out of time ends the login with the step named: the server has stopped answering.
    if (!DownloadFileWithProgress(window, "sysdnlst.ini", 2) || !FileExists("..\\cfg\\sysdnlst.ini")) {
        if (StepTimedOut(" sysdnlst.ini ")) return 2;
        static const struct {
            const char* name;
            int step;
        } kFixedList[] = {{"daylight.ini", 3}, {"holiday.ini", 4},   {"exwkday.ini", 5},
                          {"forfur.ini", 6},   {"forex.ini", 7},     {"hs300w.ini", 8},
                          {"usrmkt.dat", 9},   {"mktcfgEx.ini", 10}, {"FridayEx.ini", 11}};
        for (const auto& f : kFixedList) {
            DownloadFileWithProgress(window, f.name, f.step);
            if (StepTimedOut((std::string(" ") + f.name + " ").c_str())) return 2;
        }
    } else {
        // Listed files count their steps from 14, as 12 and 13 belong to the blocks and bonds
        // below.
        DownloadListedFiles(window, "..\\cfg\\sysdnlst.ini", 14);
        // The text is already set: DownloadListedFiles names the file it was waiting for.
        if (timedOut_) return 2;
    }
    Progress(window, 12);
    DownloadBlocks();
    if (StepTimedOut("板块")) return 2;
    Progress(window, 13);
    if (SettingInt("EnableBonds", 1) > 0) DownloadBondsInfo();
    if (StepTimedOut("债券信息")) return 2;
    // Comes after the downloads, which may have replaced holiday.ini.
    LoadHolidayTables();
    return 0;
}

// Returns the number of markets written, 0 when the reply brought no table and the held one stays,
// or -1 on failure.
int TNormalClnt::DownloadMarketInfo() {
    RequestRecord r{};
    r.Kind = kRequestMarketInfo;
    std::string old = ReadFileWhole(kMarketInfoPath);
    // The held file begins with the eight-byte stamp of the reply it was made from, which goes
    // back to the server as two values. With DownEach set, or a file too short, both stay 0.
    if (SettingInt("DownEach", 0) == 0 && old.size() >= 8) {
        r.Value1 = Get32(old.data());
        r.Value2 = Get32(old.data() + 4);
    }
    if (SendRequest(r) < 0) return -1;

    std::string stamp, data;
    int count = -1;
    for (;;) {
        if (!ReadReply()) return -1;
        if (header_.type != kFrameMarketInfo) break;
        const char* body = currentBody_;
        int length = currentBodyLength_;
        // Only the first packet has the ten leading bytes, stamp and market count; later packets
        // continue the table directly, and an entry may run across two of them.
        if (header_.packetIndex == 0) {
            if (length < 10) return -1;
            stamp.assign(body, 8);
            count = Get16(body + 8);
            body += 10;
            length -= 10;
        }
        if (length > 0) data.append(body, size_t(length));
        // The whole reply must fit the largest table the terminal keeps.
        if (data.size() > size_t(kMaxMarkets) * (kMarketEntry + 1024 * kVarietyEntry)) return -1;
        // The index starts at 0, so of three packets the one with index 2 is the last. A
        // packetCount of 0 also ends the loop after one packet.
        if (header_.packetIndex + 1 >= header_.packetCount) break;
    }
    if (count <= 0 || data.empty()) return 0;
    if (count > kMaxMarkets) count = kMaxMarkets;

    // The file always has the full size for kMaxMarkets, and slots without a market stay zero.
    std::vector<char> image(kMarketTableFileSize, 0);
    memcpy(image.data(), stamp.data(), 8);
    const uint16_t stored = uint16_t(count);
    memcpy(image.data() + 8, &stored, 2);
    size_t at = 0;
    for (int m = 0; m < count; ++m) {
        if (at + kMarketEntry > data.size()) return -1;
        MKTINFO info;
        memset(&info, 0, sizeof info);
        memcpy(&info, data.data() + at, kMarketKept);
        at += kMarketEntry;
        // Taken before the count is cut down below, because the reply holds this many entries
        // whatever the record can keep. With 3 varieties the next market starts 54 + 3 * 54 = 216
        // bytes further on.
        const int varieties = info.varietyCount;
        if (at + size_t(varieties) * kVarietyEntry > data.size()) return -1;
        for (int v = 0; v < varieties; ++v, at += kVarietyEntry) {
            // Surplus varieties are still stepped over by the loop's own increment; leaving the
            // loop here would read the next market from the middle of this one.
            if (v >= kMaxVarieties) continue;
            memcpy(&info.varieties[v], data.data() + at, sizeof(VARIETYINFO));
            info.varieties[v].currentPosition = 0;
            info.varieties[v].totalMinutes = 0;
        }
        // Readers index the variety slots by this count, so it never names more than the record holds.
        if (info.varietyCount > kMaxVarieties) info.varietyCount = kMaxVarieties;
        // Three bytes, terminator included. MarketTableFile uses this as the ending of the
        // market's table files.
        memcpy(info.extension, "vx", 3);
        memcpy(image.data() + kMarketTableHeader + size_t(m) * sizeof(MKTINFO), &info, sizeof info);
    }
    // A table with a damaged market never replaces the one held.
    std::string why;
    if (!MarketTableCheck(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &why)) {
        fprintf(stderr, "mkinfo.cfg from the server: %s; the table held stays\n", why.c_str());
        return -1;
    }
    if (!ReplaceFileWhole(kMarketInfoPath, image.data(), image.size())) return -1;
    return count;
}

int TNormalClnt::DownloadNameTableHeads(int compare) {
    std::string heads;
    if (FetchNameTableHeads(heads) < 0) return -1;
    return ApplyNameTableHeads(heads, compare);
}

// Only gathers bytes and touches no market; ApplyNameTableHeads does that. A reply without a
// single head is a failure, not an empty success.
int TNormalClnt::FetchNameTableHeads(std::string& heads) {
    RequestRecord r{};
    r.Kind = kRequestNameTableHeads;
    if (SendRequest(r) < 0) return -1;
    heads.clear();
    for (int next = 0;;) {
        if (!ReadReply()) return -1;
        if (header_.type != kFrameNameTableHeads) break;
        if (!PacketInOrder(next)) return -1;
        if (currentBodyLength_ > kMarketHeadSize)
            heads.append(currentBody_, size_t(currentBodyLength_ / kMarketHeadSize * kMarketHeadSize));
        if (header_.packetIndex + 1 >= header_.packetCount) break;
    }
    const int count = int(heads.size() / kMarketHeadSize);
    return count == 0 ? -1 : count;
}

int TNormalClnt::ApplyNameTableHeads(const std::string& heads, int compare) {
    const int count = int(heads.size() / kMarketHeadSize);
    if (count == 0) return -1;
    for (int i = 0; i < count; ++i) {
        const char* head = heads.data() + i * kMarketHeadSize;
        // A head for a market that is not loaded is skipped, though the returned count includes
        // it.
        TMarketData* market = GetMarketByCode(int16_t(Get16(head)));
        if (!market) continue;
        market->marketState = uint8_t(head[2]);
        // The date is read as yyyymmdd and the time as hhmmss. The limit of 480000 lets hours up
        // to 47 through: 253000 passes, while 246100 fails on its 61 minutes.
        const uint32_t date = Get32(head + 3), time = Get32(head + 7);
        const unsigned month = date / 100 % 100, day = date % 100;
        // A clock the server cannot mean is not taken: the market keeps the one it has. Nor is a clock the server
        // set before taken back by a later login's heads: the trend would be cut at the older minute and its
        // points since drawn flat.
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && time < 480000 && time % 100 < 60 &&
            time / 100 % 100 < 60) {
            const DateTimeParts clock(date, time);
            if (market->clockBase.year == 0 || clock >= market->marketClock) {
                market->SetServerTime(clock);
                market->ComputeTradeDate();
            }
        }
        if (compare) {
            // A missing or short file compares as zeros, so the market is marked for refresh
            // unless the server's values are zero too. The flag is only set here, never cleared.
            char local[kNameTableHeadSize] = {};
            std::string bytes = ReadFileWhole(MarketTableFile(*market, "ntblhead"));
            memcpy(local, bytes.data(), bytes.size() < sizeof local ? bytes.size() : sizeof local);
            if (Get32(head + 11) != Get32(local) || Get16(head + 15) != Get16(local + 4) ||
                Get16(head + 17) != Get16(local + 12))
                market->nameTableRefresh = 1;
        }
    }
    return count;
}

// Sleeps in short steps and looks at the socket before each, so a connection closed meanwhile ends
// the pause within one step. The 200 ms pause is four steps of 50.
void TNormalClnt::PauseBeforeNextAsk(DWORD ms) {
    for (DWORD waited = 0; waited < ms && GetSocket() != INVALID_SOCKET; waited += kDripPauseStepMs)
        Sleep(kDripPauseStepMs);
}

bool TNormalClnt::DownloadFileWithProgress(HWND window, const char* name, int step) {
    Progress(window, step);
    return DownloadSystemFile(name, "..\\cfg");
}

// False means a bad name, a lost connection or a reply that makes no sense. True means only that
// the exchange ended properly: the file may be new, already current, refused by its check or not
// saved.
bool TNormalClnt::DownloadSystemFile(const char* name, const char* folder) {
    // The name goes into a path here and into the request's 32-byte field.
    if (!IsSafeServerFileName(name) || strlen(name) >= 32) return false;
    // The file is gathered in memory and saved whole once complete: no fixed temporary name for a link to be
    // planted at, and a file cut short never replaces the copy held.
    std::string file;
    RequestRecord r{};
    // The zero offset, total and stamp in this first request ask for the file from its start; the
    // follow-up requests below fill them in.
    r.Kind = kRequestSystemFile;
    snprintf(r.FileName, sizeof r.FileName, "%s", name);
    if (SendRequest(r) < 0) return false;
    uint32_t received = 0, expected = 0, askedAt = 0;
    for (;;) {
        if (!ReadReply() || header_.type != kFrameSystemFile || currentBodyLength_ < kSystemFileHead) return false;
        const uint32_t total = Get32(currentBody_ + 32), stamp = Get32(currentBody_ + 36);
        const uint32_t carried = uint32_t(currentBodyLength_ - kSystemFileHead);
        // Nothing carried or nothing to send at the start: the local copy is current. Later, a reply that brings
        // nothing, or tells of another file, makes no progress: the download ends without a file.
        if (received == 0 && (carried == 0 || total == 0)) return true;
        if (carried == 0 || (received > 0 && total != expected)) return false;
        if (total > kMaxSystemFile || received >= total) return false;
        expected = total;
        // Bytes beyond the announced total are dropped: with 900 of 1000 received, a packet
        // carrying 150 adds 100.
        const uint32_t take = carried < total - received ? carried : total - received;
        file.append(currentBody_ + kSystemFileHead, take);
        received += take;
        if (received >= total) {
            char target[300];
            snprintf(target, sizeof target, "%s\\%s", folder, name);
            const std::string why = SystemFileProblem(name, file);
            if (!why.empty()) {
                // A file its reader would refuse never replaces the copy held.
                fprintf(stderr, "%s from the server: %s; the copy held stays\n", name, why.c_str());
                return true;
            }
            // Stamped only after a successful replacement, so an old copy never gets the new
            // file's time.
            if (ReplaceFileWhole(target, file.data(), file.size())) StampFile(target, stamp);
            return true;
        }
        if (header_.packetIndex + 1 < header_.packetCount) continue;
        // The reply ended before the file did: ask for the rest from the bytes held, after a pause when the
        // reply brought less than a frame's worth, so a server that drips the file is not asked thousands of times
        // a second.
        if (received - askedAt < uint32_t(kMaxFrameBody - kSystemFileHead)) PauseBeforeNextAsk(kDripPauseMs);
        // Marks what was held when asking again, so that the next comparison measures that reply
        // alone.
        askedAt = received;
        r = RequestRecord{};
        r.Kind = kRequestSystemFile;
        snprintf(r.FileName, sizeof r.FileName, "%s", name);
        r.Param = int32_t(received);
        r.Value1 = total;
        r.Value3 = stamp;
        if (SendRequest(r) < 0) return false;
    }
}

void TNormalClnt::DownloadListedFiles(HWND window, const char* listFile, int stepBase) {
    std::vector<char> keys(1024);
    for (;;) {
        // With a null key the call returns the section's key names, each terminated, with one more
        // terminator at the end. A buffer too small yields its size minus 2: 1022 for 1024 bytes,
        // which fails the test below and grows the buffer, up to 1 MB.
        DWORD n = GetPrivateProfileStringA("SYSCFG", nullptr, "", keys.data(), DWORD(keys.size()), listFile);
        if (n + 2 < keys.size()) break;
        if (keys.size() >= (1u << 20)) break;
        keys.resize(keys.size() + 1024);
    }
    for (const char* key = keys.data(); *key; key += strlen(key) + 1) {
        char name[64] = {};
        GetPrivateProfileStringA("SYSCFG", key, "", name, sizeof name, listFile);
        // The list itself is skipped because it is read again for each key, and a download would
        // replace it in the middle of the walk.
        if (strlen(name) >= 32 || EqualsNoCase(name, "sysdnlst.ini") || !IsSafeServerFileName(name)) continue;
        // The key is the step's number: "3" with a base of 14 reports 17. A key that does not
        // start with a number counts as 0.
        DownloadFileWithProgress(window, name, stepBase + atoi(key));
        if (StepTimedOut((std::string(" ") + name + " ").c_str())) return;

        // "<market folder>_option.xml" is that market's option list; only a loaded market's folder is taken.
        const char* cut = strchr(name, '_');
        if (!cut || !EqualsNoCase(cut + 1, "option.xml")) continue;
        std::string marketFolder(name, size_t(cut - name));
        TMarketData* market = FindMarketByName(marketFolder.c_str());
        if (!market || !IsSafeServerFileName(marketFolder.c_str())) continue;
        std::string downloaded = std::string("..\\cfg\\") + name;
        // The download may have succeeded without leaving a file, and then there is nothing to
        // move.
        if (!FileExists(downloaded.c_str())) continue;
        std::string folder = std::string("..\\data\\") + market->info.folder + "\\";
        EMakeDirPath(folder.c_str());
        // The downloaded copy is deleted only once it has reached the market's folder, where it
        // overwrites the one there.
        if (CopyFileA(downloaded.c_str(), (folder + "option.xml").c_str(), FALSE)) DeleteFileA(downloaded.c_str());
    }
}

// For each block type, compares the server's index with the one held, fetches the members of
// blocks that changed and saves the index at the end. Any failed step ends the whole walk; types
// already finished keep their new files.
bool TNormalClnt::DownloadBlocks() {
    EMakeDirPath(kBlockFolder);
    if (!DownloadBlockTypes()) return false;
    std::string types = ReadFileWhole(std::string(kBlockFolder) + "BlockType.idx");
    if (types.empty()) return false;
    // Four bytes come before the entries, and an entry's first byte is the type. A file of 78
    // bytes holds 4 + 2 * 37, so two types.
    for (size_t at = 4; at + kBlockTypeEntry <= types.size(); at += kBlockTypeEntry) {
        const int type = uint8_t(types[at]);
        std::string fresh;
        if (!DownloadBlockIndex(type, fresh)) return false;
        char path[64];
        snprintf(path, sizeof path, "%sBlock%d.idx", kBlockFolder, type);
        std::string old = ReadFileWhole(path);
        std::unordered_map<uint32_t, uint32_t> oldVersions;
        // One entry behind the head makes 9 + 25 = 34 bytes; anything shorter has no versions to
        // compare.
        if (old.size() > 33)
            for (size_t e = kBlockIndexHead; e + kBlockIndexEntry <= old.size(); e += kBlockIndexEntry)
                oldVersions.emplace(Get32(old.data() + e), Get32(old.data() + e + 21));
        blockQueue_.clear();
        for (size_t e = kBlockIndexHead; e + kBlockIndexEntry <= fresh.size(); e += kBlockIndexEntry) {
            const uint32_t id = Get32(fresh.data() + e), version = Get32(fresh.data() + e + 21);
            char members[64];
            snprintf(members, sizeof members, "%s%u.dat", kBlockFolder, id);
            auto known = oldVersions.find(id);
            // A block is fetched when it is new, when its version differs, or when its member file
            // is missing or shorter than a head, whatever the index says.
            const bool stale = known == oldVersions.end() || known->second != version ||
                               ReadFileWhole(members).size() < size_t(kBlockHead);
            // True when no full entry follows. In an index of 59 bytes the entry at 9 gives 59 >
            // 59, false, and the one at 34 gives 84 > 59, true.
            const bool lastEntry = e + 2 * kBlockIndexEntry > fresh.size();
            if (stale && !DownloadBlockMembers(type, id, lastEntry)) return false;
        }
        // When the last entry was current, nothing flushed the queue; id 0 adds no block and sends
        // what is left.
        if (!DownloadBlockMembers(type, 0, true)) return false;
        // Written after the members. If a fetch failed earlier, the old index stays with its old
        // versions, and the next login finds the same blocks stale again.
        ReplaceFileWhole(path, fresh.data(), fresh.size());
    }
    return true;
}

// True also when the reply was of another type or too short: DownloadBlocks then works from the
// BlockType.idx already held.
bool TNormalClnt::DownloadBlockTypes() {
    RequestRecord r{};
    r.Kind = kRequestBlockFiles2;
    if (SendRequest(r) < 0 || !ReadReply()) return false;
    if (header_.type == kFrameBlockFiles2 && currentBodyLength_ >= kBlockTypeEntry)
        ReplaceFileWhole(std::string(kBlockFolder) + "BlockType.idx", currentBody_, size_t(currentBodyLength_));
    return true;
}

bool TNormalClnt::DownloadBlockIndex(int type, std::string& index) {
    RequestRecord r{};
    r.Kind = kRequestBlockFiles3;
    r.Param = type;
    if (SendRequest(r) < 0 || !ReadReply()) return false;
    if (header_.type != kFrameBlockFiles3 || currentBodyLength_ < kBlockIndexHead) return false;
    index.assign(currentBody_, size_t(currentBodyLength_));
    return true;
}

// Queues one block and sends the queue once ten have gathered or flush is set. True may therefore
// mean that the block is still waiting, so the caller has to flush at the end.
bool TNormalClnt::DownloadBlockMembers(int type, uint32_t blockId, bool flush) {
    if (blockId != 0) {
        // The bytes not named here are zero: the request uses the layout of a block head with a
        // member count of 0.
        uint8_t entry[kBlockHead] = {uint8_t(type)};
        memcpy(entry + 1, &blockId, 4);
        blockQueue_.insert(blockQueue_.end(), entry, entry + kBlockHead);
    }
    if (blockQueue_.empty() || (!flush && blockQueue_.size() < size_t(kBlocksPerRequest * kBlockHead))) return true;
    RequestRecord r{};
    r.Kind = kRequestBlockFiles1;
    r.Content = blockQueue_.data();
    r.Count = uint16_t(blockQueue_.size());
    const int sent = SendRequest(r);
    // Emptied whether or not the send worked, but not before it, as Content points into this
    // buffer.
    blockQueue_.clear();
    if (sent < 0) return false;
    // Packets are joined before they are split into blocks, because a block may begin in one and
    // end in the next.
    std::string joined;
    for (int next = 0;;) {
        if (!ReadReply() || header_.type != kFrameBlockFiles1 || currentBodyLength_ < kBlockHead ||
            !PacketInOrder(next))
            return false;
        joined.append(currentBody_, size_t(currentBodyLength_));
        if (header_.packetIndex + 1 >= header_.packetCount) break;
    }
    size_t at = 0;
    // More than 6 bytes left means a whole head can be read. A last block cut short is not
    // written, so its old file stays.
    while (joined.size() - at > 6) {
        const size_t size = kBlockHead + size_t(Get16(joined.data() + at + 5)) * kBlockMember;
        if (at + size > joined.size()) break;
        char path[64];
        snprintf(path, sizeof path, "%s%u.dat", kBlockFolder, Get32(joined.data() + at + 1));
        ReplaceFileWhole(path, joined.data() + at, size);
        at += size;
    }
    return true;
}

bool TNormalClnt::DownloadBondsInfo() {
    if (SettingInt("EnableBonds", 1) <= 0) return true;
    RequestRecord r{};
    r.Kind = kRequestBondsInfo;
    if (SendRequest(r) < 0) return false;
    std::string records;
    for (int next = 0;;) {
        if (!ReadReply()) return false;
        if (header_.type != kFrameBondsInfo) break;
        if (!PacketInOrder(next)) return false;
        // The records follow 28 leading bytes in each packet, and a partial record at a packet's
        // end is dropped.
        if (currentBodyLength_ > 28)
            records.append(currentBody_ + 28,
                           size_t(currentBodyLength_ - 28) / kBondInfoFileRecord * kBondInfoFileRecord);
        if (header_.packetIndex + 1 >= header_.packetCount) break;
    }
    // The file is made anew from this reply alone.
    return MergeBondRecords(kBondsInfoPath, records.data(), records.size() / kBondInfoFileRecord, kBondInfoFileRecord,
                            false);
}

// Returns 1 when there was nothing to do as well as on success: bonds switched off, or a reply
// without records. 0 stands for a failed exchange or a file that could not be written.
int TNormalClnt::DownloadBondValues(int marketId) {
    if (SettingInt("EnableBonds", 1) <= 0) return 1;
    RequestRecord r{};
    r.Kind = kRequestBondValues;
    r.SubKind = 1;
    r.Market = uint16_t(marketId);
    if (SendRequest(r) < 0) return 0;
    std::string records;
    for (int next = 0;;) {
        if (!ReadReply()) return 0;
        if (header_.type != kFrameBondValues) break;
        if (!PacketInOrder(next)) return 0;
        // The leading part is 24 bytes here, against 28 in the bond information reply.
        if (currentBodyLength_ > 24)
            records.append(currentBody_ + 24,
                           size_t(currentBodyLength_ - 24) / kBondValueFileRecord * kBondValueFileRecord);
        if (header_.packetIndex + 1 >= header_.packetCount) break;
    }
    if (records.empty()) return 1;
    return MergeBondRecords(kBondValuePath, records.data(), records.size() / kBondValueFileRecord, kBondValueFileRecord)
               ? 1
               : 0;
}

// Fills the market's name table in place, asking again until the server's total or the market's
// capacity is reached, then saves it and fetches the extra codes. Returns the entries held, 0 when
// the server answered with a notice, and -1 on failure.
int TNormalClnt::DownloadNameTable(int marketIndex) {
    TMarketData* market = marketIndex >= 0 && marketIndex < MarketCount ? GetMarket(marketIndex) : nullptr;
    if (!market || !market->nameTable) return -1;
    const std::string headPath = MarketTableFile(*market, "ntblhead");
    if (headPath.empty()) return -1;
    char local[kNameTableHeadSize] = {};
    if (SettingInt("DownEach", 0) == 0) {
        std::string bytes = ReadFileWhole(headPath);
        if (bytes.size() >= sizeof local) memcpy(local, bytes.data(), sizeof local);
    }
    // The entries are about to be overwritten, so the market shows none until FinishNameEntries
    // sets the new count. After a failed download or a notice it stays at 0.
    market->instrumentCount = 0;
    RequestRecord r{};
    r.Kind = kRequestNameTableUpdate;
    r.Market = uint16_t(marketIndex);
    r.Value3 = Get32(local);
    r.Word1 = int16_t(Get16(local + 4));
    r.Word2 = 0;
    r.Count = market->capacity;
    r.Word3 = 0;
    if (SendRequest(r) < 0) return -1;

    int held = 0;
    char head[kNameTableHeadSize] = {};
    bool any = false;
    for (;;) {
        if (!ReadReply()) {
            StepTimedOut("代码表");
            return -1;
        }
        // The notice's text starts after three bytes and need not be terminated, so strnlen keeps
        // the copy within the body.
        if (header_.type == kFrameNotice) {
            const int n = currentBodyLength_ > 3 ? currentBodyLength_ - 3 : 0;
            snprintf(errorText_, sizeof errorText_, "%.*s", int(strnlen(currentBody_ + 3, size_t(n))),
                     currentBody_ + 3);
            return 0;
        }
        if (header_.type != kFrameNameTableUpdate || currentBodyLength_ < kNameTableHeadSize) return -1;
        memcpy(head, currentBody_, sizeof head);
        any = true;
        const int entries = Get16(head + 10);
        if (entries == 0) break;
        // The number of items to copy comes from the body's length, not from the head's own count,
        // so nothing is read past the packet.
        const int carried = (currentBodyLength_ - kNameTableHeadSize) / kServerNameItemSize;
        for (int e = 0; e < carried && held < market->capacity; ++e, ++held) {
            NAMEITEM& item = market->nameTable[held];
            // Cleared first because only kServerNameItemSize bytes are copied, and other fields
            // would keep values of the previous table.
            memset(&item, 0, sizeof item);
            memcpy(&item, currentBody_ + kNameTableHeadSize + e * kServerNameItemSize, kServerNameItemSize);
            item.market = uint8_t(marketIndex);
        }
        const int first = Get16(head + 8), total = Get16(head + 12);
        if (header_.packetIndex + 1 < header_.packetCount) continue;
        // A table that fills the market, or a reply that brought nothing, ends the download.
        if (first + entries >= total || held >= market->capacity || carried == 0) break;
        r = RequestRecord{};
        r.Kind = kRequestNameTableUpdate;
        r.Market = uint16_t(marketIndex);
        r.Value3 = Get32(head);
        r.Word1 = int16_t(Get16(head + 4));
        // The next request starts where this reply ended: with first 0, 500 entries and a total of
        // 1200, it asks from 500 on.
        r.Word2 = int16_t(first + entries);
        r.Count = market->capacity;
        r.Word3 = int16_t(total);
        if (SendRequest(r) < 0) return -1;
    }
    // Must come before the save, so that the file gets terminated and trimmed entries, and before
    // the extra codes, which are matched against them.
    FinishNameEntries(*market, held);
    EMakeDirPath(market->MarketFolder().c_str());
    ReplaceFileWhole(MarketTableFile(*market, "nametbl"), market->nameTable, size_t(held) * sizeof(NAMEITEM));
    // Saved after the table it describes. ApplyNameTableHeads compares this head with the server's
    // to decide whether a refresh is due.
    if (any) ReplaceFileWhole(headPath, head, sizeof head);

    if (market->extraCodes) {
        r = RequestRecord{};
        r.Kind = kRequestExtraCodes;
        r.Market = uint16_t(marketIndex);
        // From here on a failure returns -1 although the name table is already in use and saved.
        if (SendRequest(r) < 0) return -1;
        for (int next = 0;;) {
            if (!ReadReply()) return -1;
            if (header_.type != kFrameExtraCodes) break;
            if (!PacketInOrder(next)) return -1;
            if (currentBodyLength_ > 6)
                TakeExtraCodes(*market, currentBody_ + 6, (currentBodyLength_ - 6) / kExtraCodeEntry);
            if (header_.packetIndex + 1 >= header_.packetCount) break;
        }
        // Row i belongs to instrument i of the name table saved above, at 21 bytes a row, so the
        // two files only make sense together.
        ReplaceFileWhole(MarketTableFile(*market, "nametble"), market->extraCodes, size_t(held) * 21);
    }
    return held;
}
