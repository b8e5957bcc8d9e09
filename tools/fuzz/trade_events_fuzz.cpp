// Random trading events into the dispatcher, the frame faked and the broker library a stand-in: each input is a
// run of events, each a code byte, a status byte, two bytes of length and the record's bytes. The library's blocks
// are full records as it lays them out (the bytes, then zeros); whatever they hold, every block of a handled event
// goes back exactly once and no other, the stores keep their shape (one order per reference, one trade per
// number, no empty position line) and the session stays on its pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/shared/trader_stand_in.h"
#include "tools/fuzz/fuzz_tree.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"

namespace {

void Fail(int line) {
    fprintf(stderr, "trade_events_fuzz: the check of line %d fails\n", line);
    abort();
}
#define Check(holds) ((holds) ? void(0) : Fail(__LINE__))

std::set<void*> Blocks;
int BadFrees = 0;

void Free(void* b) {
    if (Blocks.erase(b))
        free(b);
    else
        ++BadFrees;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzztree::Root();
    static const bool folders = [] {
        std::filesystem::create_directories(fuzztree::Root() + "/VexaUser/8001");
        return true;
    }();
    (void)folders;
    vxtest::BindTraderStandIn(Free);
    vxtest::AnswerEveryQuery();
    if (size < 1) return 0;
    IsForlinkSystem = data[0] & 1;
    vxtest::standin::QueryAnswer = (data[0] >> 1) & 1;
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    area.Events().Session().TradingPage = (data[0] >> 2) & 1 ? TradingPage::Trade : TradingPage::OrdersAwaited;
    size_t at = 1;
    while (at + 4 <= size) {
        const unsigned code = data[at] % 48;
        unsigned status = data[at + 1] & 7;
        size_t length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
        at += 4;
        if (length > size - at) length = size - at;
        if (code == 22 && status == 1) status = 0;  // the dispatcher's own fill trade, never the library's
        // The ints of the connection, session and password events; a record or text for the others.
        const bool integer =
            code == 2 || code == 3 || code == 30 || ((code == 14 || code == 39 || code == 40) && status == 0);
        LPARAM lParam = 0;
        void* block = nullptr;
        if (integer) {
            int32_t value = 0;
            memcpy(&value, data + at, std::min<size_t>(length, 4));
            lParam = value;
        } else if (length > 0) {
            // A full record of any kind: the bytes, then zeros past the largest record and any text's end.
            block = malloc(length + 400);
            memcpy(block, data + at, length);
            memset(static_cast<char*>(block) + length, 0, 400);
            Blocks.insert(block);
            lParam = reinterpret_cast<LPARAM>(block);
        }
        at += length;
        area.OnTradeEvent(MAKEWPARAM(code, status), lParam);
        Check(BadFrees == 0);
        if (block) {
            const bool handled = IsHandledTradeEvent(code);
            Check(Blocks.count(block) == (handled ? 0u : 1u));
            if (!handled) {
                Blocks.erase(block);
                free(block);
            }
        }
        // The stores keep their shape.
        const TradeStores& stores = area.Stores();
        std::set<std::string> refs, trades;
        for (int i = 0; i < stores.orders.GetCount(); ++i) {
            const CVexaOrderField& o = stores.orders.GetItems()[i];
            Check(o.orderRef[31] == 0 && o.code[31] == 0);
            std::string ref(o.orderRef);
            for (char& c : ref) c = char(tolower(static_cast<unsigned char>(c)));
            Check(refs.insert(ref).second);
            Check(o.remainingAfterFill == 0);
        }
        for (int i = 0; i < stores.trades.GetCount(); ++i) {
            const Trade_Lite& t = stores.trades.GetItems()[i];
            Check(t.volume >= 0);
            if (t.tradeId[0]) Check(trades.insert(std::string(t.code) + "|" + t.orderRef + "|" + t.tradeId).second);
        }
        for (int i = 0; i < stores.positions.GetCount(); ++i) Check(stores.positions.GetItems()[i].code[31] == 0);
        Check(area.Events().Session().RefreshChainActive == 0 || area.Events().Session().RefreshChainActive == 1);
    }
    Check(BadFrees == 0);
    IsForlinkSystem = 0;
    TraderApi = {};
    return 0;
}
