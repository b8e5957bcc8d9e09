// The real-time client's stream: its headers with the slow-network notice, bodies decoded by the decoder that last
// worked, and the records of a body handed to their handlers.
#include <zlib.h>

#include <cstring>

#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/string_helpers.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/real_records.h"
#include "net/trace_hook.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

constexpr uint32_t kSlowNoticeInterval = 2700000;  // 45 minutes
constexpr int kKickNoticeCopy = 148;

bool DecodeLzw(LCompressLite* decoder, const char* body, int length, char* out, int& decoded) {
    return decoder && decoder->Decode(body, length, out, kDecompressBufferSize, &decoded) == LCompressLite::kDecoded;
}

bool DecodeZlib(const char* body, int length, char* out, int& decoded) {
    // The size goes in as the room in the output buffer and comes back as the bytes written, so a
    // body that would inflate past the buffer fails instead of overrunning it.
    uLongf size = kDecompressBufferSize;
    if (uncompress(reinterpret_cast<Bytef*>(out), &size, reinterpret_cast<const Bytef*>(body), uLong(length)) != Z_OK)
        return false;
    decoded = int(size);
    return true;
}

}  // namespace

// DecompressMode is shared by the whole program: 0 until a body has been decoded, 1 after the LZW
// decoder worked, 2 after zlib did. It changes only on success, so a body that neither decoder
// takes leaves the remembered choice alone. The second decoder starts again at the front of the
// buffer, over whatever the first one left.
int TRealDataClnt::Decompress(const char* body, int length) {
    int decoded = 0;
    if (DecompressMode == 2) {
        if (DecodeZlib(body, length, decompressBuffer_, decoded)) return decoded;
        if (DecodeLzw(decoder_.get(), body, length, decompressBuffer_, decoded)) {
            DecompressMode = 1;
            return decoded;
        }
        TraceHook("解压失败3 (MakeData)");
        return -1;
    }
    const int before = DecompressMode;
    if (DecodeLzw(decoder_.get(), body, length, decompressBuffer_, decoded)) {
        DecompressMode = 1;
        return decoded;
    }
    if (DecodeZlib(body, length, decompressBuffer_, decoded)) {
        DecompressMode = 2;
        return decoded;
    }
    TraceHook(before == 0 ? "解压失败1 (MakeData)" : "解压失败2 (MakeData)");
    return -1;
}

void TRealDataClnt::SlowNetworkNotice(const char* noticeText, const char* requestText) {
    TraceHook(noticeText);
    SlowNetwork = 1;
    uint32_t now = GetTickCount();
    // A stored 0 means that no notice was handled yet, so a tick count of exactly 0 is kept as 1.
    if (now == 0) now = 1;
    if (lastSlowNoticeTick_ != 0 && !TicksElapsed(lastSlowNoticeTick_, now, kSlowNoticeInterval)) return;
    // Stamped before the dismissal check, so on a dismissed day the setting is read again only
    // after the interval has passed.
    lastSlowNoticeTick_ = now;
    // The date on which the user last dismissed the notice for the day.
    const int32_t dismissed = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "Networkblocked", 0);
    SYSTEMTIME today;
    GetLocalTime(&today);
    // Both dates are compared as year, month and day digits: 5 March 2024 gives 20240000 + 300 + 5
    // = 20240305.
    if (dismissed >= today.wYear * 10000 + today.wMonth * 100 + today.wDay) return;
    TraceHook(requestText);
    // The cast gives null when there is no info client or it is of another type; the request is
    // then dropped, and the stamp above still holds back the next one.
    if (auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient())) info->RequestSlowNetworkNotice();
}

bool TRealDataClnt::TakeHeader(const char* bytes, bool behindBody) {
    header_ = ReadFrameHeader(bytes);
    if (!FrameHeaderAccepted(header_, true)) {
        TraceHook(behindBody ? "收到错误的包头 (MakeData)" : "收到错误的包头 (MakeFrame)");
        return false;
    }
    if (header_.magic == kFrameMagicSlowNetwork) {
        if (behindBody)
            SlowNetworkNotice("收到网速慢通知 (MakeData)", "申请网速慢通知 (MakeData)");
        else
            SlowNetworkNotice("收到网速慢通知 (MakeFrame)", "申请网速慢通知 (MakeFrame)");
    } else {
        SlowNetwork = 0;
    }
    return true;
}

// header_ must still be the header of this body: its flags decide the decoding here and its type
// the parsing in ParseRecords. A body decoded to 0 bytes is accepted.
bool TRealDataClnt::TakeBody(const char* body, int length) {
    if (header_.flags & kFrameCompressed) {
        length = Decompress(body, length);
        if (length < 0) return false;
        body = decompressBuffer_;
    }
    return ParseRecords(body, length) >= 0;
}

int TRealDataClnt::ParseRecords(const char* body, int length) {
    if (header_.type == kFrameSameAccount) {
        uint32_t token;
        if (length < 4) return 0;
        memcpy(&token, body, 4);
        if (token != loginToken_) return 0;
        // The main frame frees the copy; a notice shorter than the copy leaves zeros, never bytes past the body.
        auto* copy = static_cast<char*>(GuardedAlloc(kKickNoticeCopy));
        if (copy) {
            memset(copy, 0, kKickNoticeCopy);
            memcpy(copy, body, size_t(length < kKickNoticeCopy ? length : kKickNoticeCopy));
        }
        // A posted message is handled after this call has returned, when the body's buffer may
        // hold other data, hence the heap copy. If the allocation failed, the message goes out
        // with a null pointer and the connection still ends.
        if (MainFrameHandle) {
            PostMessage(MainFrameHandle, WM_CONNECTION_LOST, 2, reinterpret_cast<LPARAM>(copy));
        } else if (copy) {
            GuardedFree(copy);
        }
        return -1;
    }
    if (header_.type != kFrameRealtimeRecords && header_.type != kFrameSubscription) return length;
    int position = 0;
    while (length - position >= kRecordHeaderSize) {
        RealtimeRecordHeader h;
        memcpy(&h, body + position, sizeof h);
        const int declared = h.Length();
        // A record that runs past the body would be read beyond it; the rest of the body is dropped.
        if (declared > length - position - kRecordHeaderSize) break;
        // A record shorter than its handler reads is skipped unread.
        const RecordKind& kind = RecordKinds[h.Kind()];
        if (kind.handler && declared >= kind.minLength)
            position = kind.handler(this, body, length, position);
        else
            position += kRecordHeaderSize + declared;
    }
    // The full length is returned even when a broken tail was dropped, so TakeBody keeps the
    // connection.
    return length;
}
