// What the market data model asks of the info client (TNormalClnt): its synchronous downloads and queued requests.
// The network client implements it and registers its one live instance; none registered means offline, and then
// no request is made and the local files are used as they are.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"

class InfoClientRequests {
  public:
    virtual ~InfoClientRequests() = default;

    // Name-table heads of all markets: sets states and clocks, and with the flag set marks out-of-date name
    // tables. The number of heads, or -1 when the connection fails.
    virtual int DownloadNameTableHeads(int flag) = 0;
    // The market's whole name table into its array and files; 0 or more on success, negative on failure.
    virtual int DownloadNameTable(int market) = 0;
    virtual int DownloadFinanceTable(int market) = 0;
    virtual int DownloadBondValues(int marketId) = 0;
    virtual void RequestTicks(int market, int instrument, int tag) = 0;
    virtual void RequestTickDetail(int market, int instrument, int count, int tag) = 0;
    virtual void RequestTrend(int market, int instrument, int tag) = 0;
    virtual void RequestHistoryTrend(int market, int instrument, PackedDateTime date, int tag) = 0;
    virtual void RequestHistoryBars(int market, int instrument, int refresh, int kind, int multiple, int extend,
                                    int tag) = 0;
};

// The live info client, or null.
InfoClientRequests* GetInfoClient();
// Registers the live client, which the registry then owns; null clears without deleting.
void SetInfoClient(InfoClientRequests* client);
// Drops the connection: deletes the live client and leaves none.
void DestroyInfoClient();
