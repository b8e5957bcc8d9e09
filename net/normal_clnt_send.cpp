// The info client's send side: request frames by kind, the heartbeat, and the send buffer that waits out a full
// socket.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/efile.h"
#include "core/guarded_heap.h"
#include "core/login_result.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "marketdata/stkptr.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "net/stored_password.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winsock.h"

namespace {

// Turns request records into frames and gets them out through one send buffer. SendRequest takes a
// sequence number, has BuildBody fill a zeroed body and choose the frame type, appends the frame
// and tries to send the whole buffer. What the socket does not take stays at the front of
// sendBuffer_ until OnSend or a later send. Heartbeats use the same buffer, so frames leave in the
// order they were appended. In asynchronous mode each successful send arms the socket events
// again, and requestOwed_ records that a reply is expected.
void Put16(uint8_t* p, uint16_t v) {
    memcpy(p, &v, 2);
}
void Put32(uint8_t* p, uint32_t v) {
    memcpy(p, &v, 4);
}
// A 6-byte time: a zero word, then the packed date and time.
void PutTime(uint8_t* p, uint32_t packed) {
    Put32(p + 2, packed);
}
// Writes at most 20 characters and no terminator; the zeroed body supplies the zeros behind a
// shorter code.
void PutCode(uint8_t* p, const char* code) {
    size_t n = strnlen(code, sizeof RequestRecord::Code);
    if (n > 20) n = 20;
    memcpy(p, code, n);
}

// Value2 holds the address of a list on the guarded heap. Clearing it after the free keeps a
// second call on the same record harmless.
void FreeList(RequestRecord& r) {
    if (r.Value2 != 0) GuardedFree(reinterpret_cast<void*>(r.Value2));
    r.Value2 = 0;
}

// The ranking body: a block's members counted by the server, or a list of instruments. -1 when refused.
int RankingBody(RequestRecord& r, uint8_t* body, int capacity) {
    // When Value2 holds a list, this function consumes it: each way out frees it, refusals
    // included. The caller must not use the list afterwards, even when the request was not sent.
    int sortCode = SortCodeOfColumn(r.Param);
    if (sortCode < 0) {
        FreeList(r);
        return -1;
    }
    body[0] = uint8_t(sortCode);
    // Without a list, Count is not a number of entries but the id of the block to rank.
    if (r.Value2 == 0) {
        BlockRecord* block = BlockFindById(int16_t(r.Count));
        if (!block) return -1;
        Put32(body + 1, 1);
        Put16(body + 5, uint16_t(GetMarketCode(block->market)));
        if (block->kind == 0)
            Put16(body + 7, 0xFFFF);
        else if (block->kind == 1)
            Put16(body + 7, block->variety);
        else
            return -1;
        return 9;
    }
    // Nine bytes of head, then four per instrument: three instruments make 21 bytes, with entries
    // at offsets 9, 13 and 17.
    int length = 9 + 4 * r.Count;
    if (length > capacity) {
        FreeList(r);
        return length;  // the caller refuses it by size
    }
    Put32(body + 1, 0);
    Put16(body + 5, r.Count);
    const auto* list = reinterpret_cast<const STKMS*>(r.Value2);
    for (int i = 0; i < r.Count; ++i) {
        STKMS entry;
        memcpy(&entry, list + i, sizeof entry);
        // The whole u16 carries the market's id, as the real-time subscription's entries do.
        Put16(body + 9 + 4 * i, uint16_t(GetMarketCode(entry.market & 0xFF)));
        Put16(body + 11 + 4 * i, entry.index);
    }
    FreeList(r);
    return length;
}

// The last message number held in the real-time message file, 0 when none.
uint32_t LastRealtimeMessageNumber() {
    // The file counts only when its size is a whole number of records. At 468 bytes the last
    // record starts at 234, and its first four bytes are the number; a size of 500 gives 0.
    constexpr long kRecord = 234;
    FILE* f = fopen(".\\RTMSG.TMP", "rb");
    if (!f) return 0;
    uint32_t number = 0;
    if (fseek(f, 0, SEEK_END) == 0) {
        long size = ftell(f);
        if (size > 0 && size % kRecord == 0 && fseek(f, size - kRecord, SEEK_SET) == 0 && fread(&number, 4, 1, f) != 1)
            number = 0;
    }
    fclose(f);
    return number;
}

// The first bytes of a file into out; false when the file cannot be opened.
bool ReadFileStart(const char* path, uint8_t* out, uint32_t size) {
    int32_t file = EFileOpen(path, "rb", 1);
    if (file == -1) return false;
    EFileRead(file, out, 1, size);
    EFileClose(file);
    return true;
}

// A system file's entry in the file list: the size and time stamp of the copy in ..\cfg\ when asked to look.
int SystemFileBody(const RequestRecord& r, uint8_t* body, uint8_t& type) {
    type = kFrameSystemFile;
    // At most 31 characters are copied, so the 32-byte name field keeps a closing zero even for a
    // name that fills the record.
    const size_t nameLength = strnlen(r.FileName, 32);
    memcpy(body, r.FileName, nameLength < 32 ? nameLength : 31);
    // The record's own values are the fallback: they are sent when Param is not 0, the name is not
    // a plain one, or the file cannot be looked up.
    uint32_t size = r.Value1, stamp = r.Value3;
    char name[33] = {};
    memcpy(name, r.FileName, nameLength < 32 ? nameLength : 31);
    // A name from the server's list names a file of ..\cfg\ only.
    if (r.Param == 0 && IsPlainFileName(name)) {
        const std::string path = std::string("..\\cfg\\") + name;
        WIN32_FILE_ATTRIBUTE_DATA data;
        SYSTEMTIME st;
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && FileTimeToSystemTime(&data.ftLastWriteTime, &st)) {
            size = data.nFileSizeLow;
            // The stamp is decimal year, month, day and hour, so 5 March 2024 at 14h gives
            // 2024030514. The hour is UTC, because FileTimeToSystemTime does not convert to local
            // time.
            stamp = st.wYear * 1000000u + st.wMonth * 10000u + st.wDay * 100u + st.wHour;
        }
    }
    Put32(body + 32, size);
    Put32(body + 36, stamp);
    Put32(body + 40, uint32_t(r.Param));
    Put32(body + 44, 32768);
    return 48;
}

// The body of a request kind; its length, or -1 for a kind the client does not send.
int BuildBody(RequestRecord& r, uint8_t* body, int capacity, uint8_t& type) {
    // The cases write only the fields they need and rely on the body arriving zeroed, as
    // SendRequest provides it. The returned length may therefore run past the last field written;
    // those bytes go out as zeros.
    const uint16_t marketId = uint16_t(GetMarketCode(r.Market));
    switch (r.Kind) {
        case kRequestMarketInfo:
            type = kFrameMarketInfo;
            Put32(body, r.Value1);
            Put32(body + 4, uint32_t(r.Value2));
            return 8;
        case kRequestNameTableHeads:
            type = kFrameNameTableHeads;
            return 0;
        case kRequestInfoLogin:
            type = kFrameInfoLogin;
            BuildLoginBody(body);
            return 46;
        case kRequestNameTableUpdate:
            type = kFrameNameTableUpdate;
            Put32(body, r.Value3);
            Put16(body + 4, uint16_t(r.Word1));
            Put16(body + 6, marketId);
            Put16(body + 8, uint16_t(r.Word2));
            Put16(body + 10, r.Count);
            Put16(body + 12, uint16_t(r.Word3));
            return 14;
        case kRequestHistoryBars:
            type = kFrameHistoryBars;
            body[0] = uint8_t(r.Param);
            Put16(body + 1, marketId);
            PutCode(body + 3, r.Code);
            // A first time without a last one asks for everything since then.
            Put32(body + 24, r.Value1 != 0 && r.Value2 == 0 ? 500 : 200);
            // PutTime writes from its third byte on, so the two packed times land at offsets 30
            // and 36 and the second ends exactly at the body's 40 bytes.
            PutTime(body + 28, r.Value1);
            PutTime(body + 34, uint32_t(r.Value2));
            return 40;
        case kRequestTrend:
            type = kFrameTrend;
            Put16(body, marketId);
            PutCode(body + 2, r.Code);
            Put16(body + 23, uint16_t(r.Word2));
            return 26;
        case kRequestTickDetails:
            type = kFrameTickDetails;
            Put16(body, marketId);
            PutCode(body + 2, r.Code);
            Put32(body + 23, r.Value1);
            return 27;
        case kRequestWeights:
            type = kFrameWeights;
            Put16(body, marketId);
            Put32(body + 2, r.Value1);
            PutCode(body + 6, r.Code);
            return 27;
        case kRequestTicks:
            type = kFrameTicks;
            Put16(body, marketId);
            PutCode(body + 2, r.Code);
            Put32(body + 23, r.Value1);
            Put16(body + 27, 2000);
            return 33;
        case kRequestVersionCheck:
            type = kFrameVersionCheck;
            return 4;
        case kRequestVersionText: {
            type = kFrameVersionText;
            const uint32_t n = ProgramBuildNumber();
            // The build number splits by decimal digits: 123456789 becomes 12.345.6789.
            snprintf(reinterpret_cast<char*>(body), 72, "%u.%u.%u", n / 10000000u, n % 10000000u / 10000u, n % 10000u);
            return 72;
        }
        // Three fixed fields: the user name at 0, the stored login password at 16 and the text
        // from r.Code at 28. The last is cut to 11 characters so that byte 39 stays zero.
        case kRequestPasswordChange: {
            type = kFramePasswordChange;
            char userIni[260];
            UserServerIniPath(userIni, sizeof userIni);
            GetPrivateProfileStringA("Server", "UserName", "", reinterpret_cast<char*>(body), 16, userIni);
            char password[12] = {};
            ReadLoginPassword(password, sizeof password);
            memcpy(body + 16, password, sizeof password);
            memset(password, 0, sizeof password);
            memcpy(body + 28, r.Code, strnlen(r.Code, 11));
            return 40;
        }
        case kRequestBlockFiles2:
            type = kFrameBlockFiles2;
            // When the index file cannot be opened, the four bytes stay zero and the request is
            // still sent.
            ReadFileStart("..\\cfg\\Block\\BlockType.idx", body, 4);
            return 4;
        case kRequestBlockFiles3: {
            type = kFrameBlockFiles3;
            char path[64];
            snprintf(path, sizeof path, "..\\cfg\\Block\\Block%d.idx", r.Param);
            // Without a local index file the body still names the wanted block file through its
            // first byte, with zeros behind it.
            if (!ReadFileStart(path, body, 9)) body[0] = uint8_t(r.Param);
            return 9;
        }
        case kRequestMessages: {
            type = kFrameMessages;
            Put16(body, uint16_t(r.SubKind));
            if (r.SubKind == 2) {
                // Market value 1 skips the local file and asks with number 0. Otherwise the last
                // stored number goes along, marked 2, or 1 when there is none.
                uint32_t number = r.Market == 1 ? 0 : LastRealtimeMessageNumber();
                Put16(body + 2, number != 0 ? 2 : 1);
                Put32(body + 4, number);
            }
            return 12;
        }
        case kRequestRanking:
            type = kFrameRanking;
            return RankingBody(r, body, capacity);
        case kRequestSystemFile:
            return SystemFileBody(r, body, type);
        case kRequestBlockFiles1:
            type = kFrameBlockFiles1;
            if (!r.Content) return -1;
            // A block larger than a frame is refused by its size, uncopied.
            if (r.Count <= capacity) memcpy(body, r.Content, r.Count);
            return r.Count;
        case kRequestHistoryTrend:
            type = kFrameHistoryTrend;
            Put16(body, marketId);
            PutCode(body + 2, r.Code);
            Put32(body + 23, r.Value1);
            return 28;
        case kRequestExtraCodes:
            type = kFrameExtraCodes;
            Put16(body, marketId);
            return 6;
        case kRequestFinance: {
            type = kFrameFinance;
            TMarketData* market = GetMarket(r.Market);
            body[0] = 1;
            Put16(body + 1, marketId);
            // A market that is not found sends 0 as its session date.
            Put32(body + 3, market ? market->sessionDate.ToPacked().Value() : 0);
            return 9;
        }
        case kRequestClock: {
            type = kFrameClock;
            SYSTEMTIME now;
            GetSystemTime(&now);
            // The fields stand in SYSTEMTIME's own order, day of week before day. MeasureSpeed
            // copies the echoed bytes straight back into a SYSTEMTIME and subtracts it from the
            // current UTC time, so order and clock must match there.
            const uint16_t fields[8] = {now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                                        now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
            memcpy(body, fields, sizeof fields);
            return 32;
        }
        case kRequestBondsInfo:
            type = kFrameBondsInfo;
            body[0] = uint8_t(r.SubKind);
            Put32(body + 1, r.Value1);
            return 28;
        case kRequestBondValues:
            type = kFrameBondValues;
            // SubKind 1 sends the Market value as it stands, SubKind 2 sends the market's id; both
            // put 1 in the first byte.
            if (r.SubKind == 1) {
                body[0] = 1;
                Put16(body + 1, r.Market);
            } else if (r.SubKind == 2) {
                body[0] = 1;
                Put16(body + 1, marketId);
            } else {
                body[0] = uint8_t(r.SubKind);
            }
            return 24;
        default:
            return -1;
    }
}

}  // namespace

// Maps a display column to the sort code sent in a ranking request; several columns may share one
// code, as 6 and 88 both give 4. The range test runs before the table, so column 65 gives 14. The
// -1 for an unknown column makes RankingBody refuse the request.
int SortCodeOfColumn(int column) {
    static const struct {
        int code;
        int columns[4];
    } kTable[] = {{0, {45}},  {1, {3}},   {2, {4}},   {3, {5}},   {4, {6, 88}},   {5, {7}},   {6, {8}},
                  {7, {24}},  {8, {25}},  {9, {26}},  {10, {28}}, {11, {29}},     {12, {60}}, {13, {12}},
                  {15, {11}}, {16, {13}}, {17, {14}}, {18, {20}}, {21, {27, 89}}, {22, {59}}, {23, {2}},
                  {24, {61}}, {25, {21}}, {26, {30}}, {30, {84}}, {31, {85}},     {32, {86}}, {37, {87}}};
    if (column == 10 || column == 62 || (column >= 64 && column <= 73) || column == 75 || column == 82 || column == 83)
        return 14;
    // Unused places in a row are 0, so 0 is skipped; otherwise column 0 would match the first row.
    for (const auto& row : kTable)
        for (int c : row.columns)
            if (c != 0 && c == column) return row.code;
    return -1;
}

// Appends a whole frame or nothing: both size limits are tested before the buffer is touched, so a
// refusal leaves the queued frames intact. An oversized length from BuildBody is turned away here,
// before its bytes are read. The body may be null when length is 0.
bool TNormalClnt::AppendFrame(uint8_t type, uint16_t sequence, const void* body, int length) {
    if (length + kFrameHeaderSize > kMaxFrameBody || sendLength_ + length + kFrameHeaderSize > kSendBufferSize)
        return false;
    FrameHeader h{kFrameMagic, type, 1, 0, uint16_t(length), sequence, 0, 0};
    memcpy(sendBuffer_ + sendLength_, &h, sizeof h);
    if (length > 0) memcpy(sendBuffer_ + sendLength_ + kFrameHeaderSize, body, size_t(length));
    sendLength_ += kFrameHeaderSize + length;
    return true;
}

// True means the connection is still usable, not that the buffer is empty. If 100 bytes are queued
// and the socket takes 60, the other 40 move to the front; a full socket leaves all 100 in place.
bool TNormalClnt::FlushSendBuffer() {
    if (sendLength_ == 0) return true;
    int sent = Send(sendBuffer_, sendLength_, 0);
    if (sent == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK;
    memmove(sendBuffer_, sendBuffer_ + sent, size_t(sendLength_ - sent));
    sendLength_ -= sent;
    return true;
}

// Returns the bytes the socket took, 0 when it was full and the frame stays queued, or -1 when the
// request was refused or the send failed. The count may include bytes of earlier frames, since the
// whole buffer is offered. A refused request still uses up a sequence number. Failure does not
// close the connection here, unlike in SendHeartbeat.
int TNormalClnt::SendRequest(RequestRecord& r) {
    const uint16_t sequence = requestCounter_++;
    uint8_t body[kMaxFrameBody] = {};
    uint8_t type = 0;
    int length = BuildBody(r, body, int(sizeof body), type);
    if (length < 0) return -1;
    if (!AppendFrame(type, sequence, body, length)) return -1;
    int before = sendLength_;
    int sent = Send(sendBuffer_, sendLength_, 0);
    int result;
    if (sent == SOCKET_ERROR) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
        result = 0;
    } else {
        memmove(sendBuffer_, sendBuffer_ + sent, size_t(before - sent));
        sendLength_ = before - sent;
        result = sent;
    }
    if (asyncMode_) {
        // The reply is owed from now: the watchdog counts from this send when nothing came for a while.
        if (!requestOwed_) lastReceiveTick_ = GetTickCount();
        requestOwed_ = true;
        ArmEvents();
    }
    return result;
}

// Uses sequence 0 and leaves requestCounter_ and requestOwed_ alone, so a heartbeat does not count
// as a request awaiting its reply.
bool TNormalClnt::SendHeartbeat() {
    if (!AppendFrame(kFrameHeartbeat, 0, nullptr, 0) || !FlushSendBuffer()) {
        OnClose(0);
        return false;
    }
    if (asyncMode_) ArmEvents();
    return true;
}

bool TNormalClnt::AwaitingData() const {
    return FramedClient::AwaitingData() || requestOwed_;
}

void TNormalClnt::OnSend(int) {
    // Arming the events can bring a write notice with nothing queued. Returning here without
    // arming again stops the two from calling each other endlessly.
    if (sendLength_ == 0) return;
    if (!FlushSendBuffer()) {
        OnClose(0);
        return;
    }
    // After a partial send that did not fail, Winsock owes no further write notice; selecting the
    // events again asks for one, which drains the rest.
    if (asyncMode_) ArmEvents();
}

// Moves the client from blocking to event-driven work; event selection also makes the socket
// non-blocking. The receive tick is set only on the first change, so later calls do not hide a
// silent server from the idle count. The download clock stops here, as it bounds blocking reads
// only. On failure the connection has already been closed through OnClose.
bool TNormalClnt::ArmEvents() {
    if (!AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE)) {
        OnClose(0);
        return false;
    }
    if (!asyncMode_) lastReceiveTick_ = GetTickCount();
    asyncMode_ = true;
    downloadClock_ = false;
    return true;
}
