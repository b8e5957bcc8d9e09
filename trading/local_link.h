// The local link port: a companion trading program on this computer announces itself over UDP on loopback, feeds
// the terminal its positions (POS|), working orders (ODR|), the contracts it wants quotes of (SSB|) and contract
// selections (COD|); the terminal answers with quotes (QTE|) and its own selections. A receive thread keeps the
// tables under one lock and tells the main frame with WM_LINK_EVENT.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/link_rows.h"
#include "marketdata/stkptr.h"
#include "win32/synch.h"
#include "win32/winsock.h"
#include "win32/wintypes.h"

struct QuoteRecord;
struct NAMEITEM;

constexpr int kLinkSsbRows = 64;
constexpr int kLinkDefaultPort = 13159;
constexpr int kLinkMaxDatagram = 4096;
constexpr int kLinkCodeBodySize = 62;
constexpr int kLinkQuoteSize = 188;
constexpr int kLinkCodeSize = 66;
// The link's timings: a check after this much silence, the peer dropped after the longer one.
constexpr DWORD kLinkCheckAfterMs = 3000;
constexpr DWORD kLinkDropAfterMs = 15000;

// Starts the link (stopping it first): binds 127.0.0.1 at [Parameter] Linkport of usersetting.ini and starts the
// receive thread. True when the thread runs.
bool LocalLinkStart();
// Tells the peer (ERR|), stops the receive thread, closes the socket and empties the tables.
void LocalLinkStop();
// Sends COD| to the peer (nothing without one).
void LocalLinkSendCode(const char* code, const char* shortCode, uint8_t flag, uint8_t second, double price);
// Sends QTE| for the contract to the peer when there is one and the contract has a trading code.
void LocalLinkSendQuote(const STKPTR& contract, const QuoteRecord& quote);
// Copies the SSB table (up to kLinkSsbRows rows) under the lock.
void LocalLinkGetSsb(LinkSubscribeRow* rows, int* count);
// Copies the POS and ODR rows whose code is code or, when not empty, secondCode (case-insensitive) into the caller's
// arrays from their start, in table order, up to each limit; rows beyond those copied are left as they were.
void LocalLinkSelectRows(const char* code, const char* secondCode, LinkPositionRow* positions, int positionLimit,
                         LinkOrderRow* orders, int orderLimit);
// Order rows by order number, ascending.
bool CompareLinkOrderRows(const LinkOrderRow& a, const LinkOrderRow& b);

// The short code of COD|: for markets 2200 and 2201 a six-character code without the decade digit of the year
// (first two and last three characters); empty otherwise.
void LinkShortCode(int marketId, const char* code, char shortCode[8]);
// A code from the companion in the futures markets: as sent, then a code of five characters with the decade digit
// put back ("SR505" as "SR1505"). Null when no market has it.
const NAMEITEM* FindLinkedContract(const char* code);
// The datagrams the terminal sends, built whole.
void BuildLinkQuote(const char* tradeCode, const QuoteRecord& quote, uint8_t datagram[kLinkQuoteSize]);
void BuildLinkCode(const char* code, const char* shortCode, uint8_t flag, uint8_t second, double price,
                   uint8_t datagram[kLinkCodeSize]);

// What the link asks of the program around it.
class LocalLinkSide {
  public:
    virtual ~LocalLinkSide() = default;
    // Whether a loopback sender's port belongs to a socket of this user.
    virtual bool SameUser(uint32_t address, uint16_t port) = 0;
    // Tells the main frame; false when the message could not be posted (a carried block is then the caller's).
    virtual bool Post(WPARAM what, LPARAM body) = 0;
    // Sends a datagram to 127.0.0.1 at a port (network order) through the link's socket (INVALID_SOCKET while the
    // link is not running).
    virtual void Send(SOCKET socket, const void* data, int length, uint16_t port) = 0;
};
// The program's side: the loopback owner check, the main frame's window and the datagram socket.
LocalLinkSide& ProgramLinkSide();

// The link's state and receive dispatch. One instance serves the program through the functions above; the fuzz
// target and tests drive one of their own without a socket.
class LocalLinkPort {
  public:
    explicit LocalLinkPort(LocalLinkSide& side);
    ~LocalLinkPort();
    LocalLinkPort(const LocalLinkPort&) = delete;
    LocalLinkPort& operator=(const LocalLinkPort&) = delete;

    bool Start();
    void Stop();
    // One datagram as received from address:port (network order).
    void Dispatch(const uint8_t* data, int length, uint32_t address, uint16_t port);
    // What the thread does after every receive: checks the peer and drops a silent one.
    void AfterReceive();

    void SendCode(const char* code, const char* shortCode, uint8_t flag, uint8_t second, double price);
    void SendQuote(const STKPTR& contract, const QuoteRecord& quote);
    void GetSsb(LinkSubscribeRow* rows, int* count);
    void SelectRows(const char* code, const char* secondCode, LinkPositionRow* positions, int positionLimit,
                    LinkOrderRow* orders, int orderLimit);

    uint16_t PeerPort() const { return peerPort_; }
    int32_t PeerProcessId() const { return peerProcessId_; }
    // The tables' shape, for checks: rows shown and rows of storage.
    int PositionCount();
    int PositionCapacity();
    int OrderCount();
    int OrderCapacity();
    int SsbCount();
    // The bound port (network order), 0 when not running.
    uint16_t BoundPort() const { return boundPort_; }

  private:
    template <class Row>
    struct Table {
        std::vector<Row> rows;  // the storage: its size is the capacity
        int count = 0;          // rows shown
        bool started = false;   // a row with index 0 began the table being received
        int announced = 0;      // the count that row gave
    };
    template <class Row>
    void StoreRow(Table<Row>& table, const uint8_t* body);
    void DropPeer();
    void SendTo(const void* data, int length, uint16_t port);
    void SendWithProcessId(const char* tag, uint16_t port);
    static DWORD WINAPI ThreadMain(LPVOID self);
    void Receive();

    LocalLinkSide& side_;
    CRITICAL_SECTION lock_;
    int32_t processId_ = 0;
    std::atomic<int32_t> peerProcessId_{0};
    std::atomic<uint16_t> peerPort_{0};
    std::atomic<DWORD> lastSign_{0};
    Table<LinkPositionRow> positions_;
    Table<LinkOrderRow> orders_;
    LinkSubscribeRow ssb_[kLinkSsbRows] = {};
    int ssbCount_ = 0;
    uint8_t codeBody_[kLinkCodeBodySize] = {};
    std::atomic<UINT_PTR> socket_;
    std::atomic<bool> stop_{false};
    HANDLE thread_ = nullptr;
    uint16_t boundPort_ = 0;
    bool wsa_ = false;
};

// The program's link.
LocalLinkPort& TheLocalLink();
