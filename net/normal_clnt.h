// TNormalClnt: the info client, which logs in to the info server and downloads history, name tables, blocks and
// files; here its buffers and the way it reaches the server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/login_result.h"
#include "core/packed_date_time.h"
#include "marketdata/info_client.h"
#include "net/connect_path.h"
#include "net/data_requests.h"
#include "net/frame_header.h"
#include "net/framed_client.h"
#include "net/lcompress_lite.h"
#include "net/request_queue.h"

struct NAMEITEM;
struct RequestRecord;
struct STKMS;

// The info channel's keep-alive goes out every 57 seconds; a reply owed that brings no byte for three of those
// intervals has stalled.
constexpr uint32_t kInfoHeartbeatMs = 57000;
constexpr uint32_t kInfoStallMs = 3 * kInfoHeartbeatMs;
// Blocking replies: each must come whole within this time, and once a login is accepted, all of its start-up
// downloads within the second, so a server that stalls or drips cannot hold the login form for ever.
constexpr uint32_t kReplyLimitMs = 30000;
constexpr uint32_t kLoginDownloadsLimitMs = 180000;

// The 46-byte login body: account, password, the build number and the client tag.
void BuildLoginBody(uint8_t* body);

// The server's sort code of a quote column; -1 for a column the server cannot rank.
int SortCodeOfColumn(int column);

class TNormalClnt : public FramedClient, public InfoClientRequests {
  public:
    TNormalClnt();
    ~TNormalClnt() override;

    // Opens the path to the server (direct, proxy or relay); a ConnectResult. The socket must have been created.
    int ConnectVia(const char* host, UINT port, ULONG* address = nullptr);
    int ConnectThroughProxy(const char* host, UINT port, int kind);

    // The text of the last failure, for the login form.
    const char* ErrorText() const { return errorText_; }

    // Blocking, on a speed-test thread: the average echo time in milliseconds over the configured path (at least 1),
    // or -1. The connection stays open until the socket is closed.
    int MeasureSpeed(const char* host, UINT port);

    // Blocking login on a worker thread: 0 logged in, 1 no socket, 2 failed, 3 refused, 4 proxy or relay refused.
    int ConnectAndLogin(HWND progressWindow);
    // The Login code after at most three redirects (5 when still redirected), or a connection code.
    int LoginWithRedirects(HWND progressWindow, LoginResult& result);
    // 0 accepted, 2 failure, 3 refused, 5 redirected (the target in the result's server address).
    int Login(LoginResult& result);
    // What this client's accepted login was granted (zeros before one): the login's thread hands it to the GUI
    // thread, which applies it (ApplyLoginResult); notices for this login carry its token.
    const LoginResult& Granted() const { return granted_; }

    // Builds the record's frame and sends the send buffer: -1 refused or failed, 0 when the socket would block
    // (the frame waits for OnSend), else the bytes sent. A ranking request's list is freed and Value2 cleared.
    int SendRequest(RequestRecord& r);
    bool SendHeartbeat();
    // Switches to readiness messages; on failure the connection is closed.
    bool ArmEvents();

    // The limits of the blocking replies (each reply; all downloads from the login's acceptance to ArmEvents).
    void SetDownloadLimits(uint32_t replyMs, uint32_t downloadsMs);
    // A blocking reply ran out of time; the connection was closed then.
    bool TimedOut() const { return timedOut_; }

    // Blocking reads of one reply: the header (checked), then its body, decoded when compressed; the body
    // length, or -1.
    bool ReadReplyHeader();
    int ReadReplyBody();
    const char* CurrentBody() const { return currentBody_; }
    int CurrentBodyLength() const { return currentBodyLength_; }
    const FrameHeader& ReplyHeader() const { return header_; }

    // Start-up downloads on the login or re-login thread, blocking; a window, where named, gets the progress.
    // 0, or 2 when the market information failed.
    int DownloadSystemFiles(HWND window);
    // Markets received, 0 when the server sent none, -1 on failure.
    int DownloadMarketInfo();
    bool DownloadFileWithProgress(HWND window, const char* name, int step);
    // False only when a request or reply failed.
    bool DownloadSystemFile(const char* name, const char* folder);
    void DownloadListedFiles(HWND window, const char* listFile, int stepBase);
    bool DownloadBlocks();
    bool DownloadBlockTypes();
    bool DownloadBlockIndex(int type, std::string& index);
    // Queues the block for its members and sends the queue when it holds ten or flush is set.
    bool DownloadBlockMembers(int type, uint32_t blockId, bool flush);
    bool DownloadBondsInfo();

    void OnSend(int error) override;
    void OnOutOfBand(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}

    // Data requests of views, data agents and the main frame: each looks at the local file, then queues a request
    // when something is missing. Silent: a missing right or a current file asks nothing.
    void RequestHistoryBars(int market, int instrument, int refresh, int period, int minutes, int older,
                            int requester) override;
    void RequestTicks(int market, int instrument, int requester) override;
    void RequestTrend(int market, int instrument, int requester) override;
    void RequestTickDetail(int market, int instrument, int count, int requester) override;
    void RequestHistoryTrend(int market, int instrument, PackedDateTime day, int requester) override;
    void RequestWeights(int market, int instrument, int requester);
    // The queue owns list (a guarded-heap block of count entries) from here; without a list count is a block id.
    void RequestSortData(uint32_t requestId, int column, int countOrBlock, STKMS* list, uint32_t requester,
                         int deliveryMode);
    void QueueMessageRequest(int subKind, int mode);
    void RequestSystemMessage();
    void RequestRealtimeMessages(bool all);
    void RequestSlowNetworkNotice();
    void RequestPasswordChange(const char* newPassword);
    // head: the market's name-table head block, or null for the whole table.
    void RequestNameTableUpdate(int market, const uint8_t* head);
    void RequestExtraCodes(int market);
    void RequestBondValues(int market);
    // Blocking, on the login thread: 0 done, -1 on a send or receive failure.
    int DownloadFinanceTable(int market) override;
    // The start-up downloads the market data model asks for. Heads received (setting each market's state and
    // clock), -1 on failure; with the flag set, markets whose local name table differs from its head are marked
    // for a new download.
    int DownloadNameTableHeads(int flag) override;
    // The two halves of it, for a worker: receiving the heads touches no market (any thread); applying them sets
    // each market's state and clock (the main thread's). Heads received or applied, -1 on failure.
    int FetchNameTableHeads(std::string& heads);
    int ApplyNameTableHeads(const std::string& heads, int flag);
    // Instruments stored, 0 when the server sent none or refused, -1 on failure.
    int DownloadNameTable(int market) override;
    // 1 merged (or bonds disabled), 0 on failure.
    int DownloadBondValues(int marketId) override;
    // 0 up to date (or no version reply), 1 updater started, 2 updater did not start, -1 send or receive failure.
    int CheckVersion();
    // Whether a bar or weights request is needed for the file; for bars first and last are the times asked for.
    bool PlanHistoryRequest(RequestKind kind, int market, const char* file, int barClass, bool refresh, bool older,
                            uint32_t& first, uint32_t& last);
    // The bar file's newest bars are older than the market clock: by the file's time, or by the clock this client
    // last wrote it at when that is later.
    bool BarFileStale(const char* file, int market) const;

    uint16_t RequestCounter() const { return requestCounter_; }

    // A request sent since the last bytes came owes the client a reply, as does a frame begun.
    bool AwaitingData() const override;

  protected:
    // A reply brought so little of a system file that asking again at once would spin: the pause before the next
    // ask, cut short when the connection ends. Tests count the pauses instead of waiting them out.
    virtual void PauseBeforeNextAsk(DWORD ms);
    ConnectPath Path();
    // Sends what the send buffer holds and keeps the rest; false on a failure other than a would-block.
    bool FlushSendBuffer();
    bool AppendFrame(uint8_t type, uint16_t sequence, const void* body, int length);
    bool ReadExactly(char* into, int length);
    // Sets the socket's receive limit to what is left of the reply's and the downloads' time; false when none is.
    bool LimitNextReceive();
    void StopTimedOut();
    void SaveLoginResult(const LoginResult& result);
    bool TakeHeader(const char* bytes, bool behindBody) override;
    // The body decoded when compressed, then dispatched; false also when the reply closed the connection.
    bool TakeBody(const char* body, int length) override;
    void Rearm() override;
    void ResetStream() override;
    void BytesArrived() override { requestOwed_ = false; }
    // 0 when handled; -1 for a reply that breaks the connection.
    int DispatchReply(const char* body, int length);
    // History replies, written into the data tree.
    void ReplyTrend(const char* body, int length, bool first, bool last);
    void ReplyTickDetails(const char* body, int length, bool first, bool last);
    void ReplyBars(const char* body, int length, bool last);
    void ReplyWeights(const char* body, int length, bool last);
    void ReplyTicks(const char* body, int length, bool last);
    void ReplyHistoryTrend(const char* body, int length, bool first, bool last);
    // Notices, name tables, bonds, rankings and messages.
    void ReplyNotice(const char* body, int length);
    void ReplyPasswordChanged();
    // -1 when the notice is for this login (the connection is then closed), else 0.
    int ReplySameAccount(const char* body, int length);
    void ReplyNameTablePart(const char* body, int length, bool last);
    void ReplyExtraCodes(const char* body, int length, bool last);
    void ReplyBondsInfo(const char* body, int length, bool last);
    void ReplyBondValues(const char* body, int length, bool last);
    void ReplyRanking(const char* body, int length, bool last);
    void ReplyMessages(const char* body, int length, bool last);
    // One blocking reply into the current body; false when the read failed.
    bool ReadReply();
    // The current packet is the one expected next (counting from 0); the count moves on.
    bool PacketInOrder(int& next) const;
    // After a step: when a reply ran out of time, the error text names the step and true is returned.
    bool StepTimedOut(const char* what);

    bool asyncMode_ = false;
    uint16_t requestCounter_ = 0;
    uint32_t replyLimitMs_ = kReplyLimitMs;
    uint32_t downloadLimitMs_ = kLoginDownloadsLimitMs;
    uint32_t replyStart_ = 0;
    uint32_t downloadStart_ = 0;
    bool downloadClock_ = false;
    bool timedOut_ = false;
    // A request went out in asynchronous mode and no bytes have come since.
    bool requestOwed_ = false;

    char decompressBuffer_[kDecompressBufferSize] = {};
    std::unique_ptr<LCompressLite> decoder_;
    const char* currentBody_ = nullptr;
    int32_t currentBodyLength_ = 0;
    char errorText_[kErrorTextSize] = {};
    // A write of the current tick or weights reply failed: its later packets are not written either, so no file
    // is left with a gap that would count as whole.
    bool replyWriteFailed_ = false;
    // The bar reply being merged, saved at its last packet.
    BarReplyMerge barReply_;
    // The bar files this client wrote and asked for.
    BarFileAsks barAsks_;
    // The last history-trend point written, which a gap in the reply repeats.
    uint8_t lastHistTrendPoint_[52] = {};
    bool haveHistTrendPoint_ = false;
    // Blocks waiting for their member request.
    std::vector<uint8_t> blockQueue_;
    LoginResult granted_{};
};
