// The money path as a trader checks it: random runs of orders, fills, cancels, repeated and reordered pushes and a
// lost link on the paper exchange, its events handed to the dispatcher; after every run the terminal's orders,
// trades and positions equal the paper exchange's books.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

#include "tests/trading/event_fixture.h"
#include "tools/simtrader/sim_exchange.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"

namespace {

using namespace eventtest;

// Plays seeded random trading on a simulated exchange and checks that the terminal's stores end
// with the same orders, trades and positions. What the exchange emits in a step is shuffled a
// little, queued on one wire and handed to the dispatcher event by event. Queries the terminal
// makes while handling an event are answered from the exchange's present books, behind whatever is
// still queued. Paper and Wire must point at the running seed's exchange and queue before the
// first delivery, and the wire must be empty before the books are compared.
constexpr int kTen = 10 * 3600;

// Both point at locals of the seed loop, so they are valid only within one seed's iteration;
// Answer, a free function, reaches the exchange and the queue through them.
simtrader::Exchange* Paper = nullptr;
std::deque<simtrader::Event>* Wire = nullptr;

// A null exchange name gives 0, since it is tested before strcmp.
int CloseToday(const char* exchange) {
    return exchange && strcmp(exchange, "SHFE") == 0;
}

// The paper library's answers to the list queries, queued behind what is already on the wire.
void Answer(const std::string& call) {
    // The closing event without a record goes out even for an empty list, so two orders make three
    // events and no orders make one. It is how the receiver learns that the list has ended.
    auto list = [](TradeEventCode code, const std::vector<std::string>& records) {
        for (const auto& r : records) Wire->push_back({code, 0, true, r, 0});
        Wire->push_back({code, 0, false, {}, 0});
    };
    // The records are a snapshot taken when the query is answered. Pushes already on the wire
    // arrive before them and may describe older states.
    std::vector<std::string> records;
    // rfind with position 0 is a prefix test, so whatever follows the name in the recorded call
    // does not matter. A call that fits none of the branches gets no answer.
    if (call.rfind("QueryOrder", 0) == 0) {
        for (const auto& o : Paper->Orders()) records.push_back(Paper->OrderRecord(o));
        list(TradeEventCode::OrdersReply, records);
    } else if (call.rfind("QueryTrade", 0) == 0) {
        for (const auto& f : Paper->Fills()) records.push_back(Paper->TradeRecord(f));
        list(TradeEventCode::TradesReply, records);
    } else if (call == "QueryInvestorPositionDetail") {
        for (const auto& p : Paper->Positions())
            if (p.Volume() > 0) records.push_back(Paper->PositionRecord(p));
        list(TradeEventCode::PositionDetailReply, records);
    }
}

// One test parameter. The name becomes the suffix of the generated test's name, so it must be
// unique and made of letters, digits or underscores, as googletest requires.
struct Flavour {
    simtrader::Flavour flavour;
    simtrader::FillTelling telling;
    const char* name;
};

// Adds the paper exchange's side to the event fixture: its contracts, the delivery of its events
// and the comparison of both sides' books.
class MoneyPath : public EventsTest, public ::testing::WithParamInterface<Flavour> {
  protected:
    void SetUp() override {
        EventsTest::SetUp();
        TraderApi.ProcessCloseToday = CloseToday;
        // FORLINK and WXBXG hand over full order and trade records, the other systems packed ones.
        const simtrader::Flavour f = GetParam().flavour;
        IsForlinkSystem = f == simtrader::Flavour::Forlink || f == simtrader::Flavour::Wxbxg;
        S().TradingPage = TradingPage::Trade;
    }
    // The system flag and the pointers are global. Without the reset the next test would inherit
    // the record format and pointers to locals that are gone.
    void TearDown() override {
        IsForlinkSystem = 0;
        Paper = nullptr;
        Wire = nullptr;
        EventsTest::TearDown();
    }
    // Every contract the paper exchange trades is tradable here.
    void LoadContracts(const simtrader::Exchange& ex) {
        for (const auto& c : ex.Contracts()) {
            CContractInfo k;
            // Zeroing first gives the fields not set below a defined value.
            memset(&k, 0, sizeof k);
            snprintf(k.code, sizeof k.code, "%s", c.code.c_str());
            snprintf(k.exchangeId, sizeof k.exchangeId, "%s", c.exchange.c_str());
            k.contractMultiple = c.multiple;
            // The tick is a scaled integer: 5 with scale 10 is 0.5. The cast comes before the
            // division, as integer division would give 0.
            k.priceTick = double(c.tick) / c.scale;
            Stores().contracts.Add(k);
        }
    }
    // Sends one event and then turns the queries it caused into further events. These are only
    // queued, so they reach the terminal through later calls and a caller has to go on until the
    // wire is empty.
    void Deliver(const simtrader::Event& e) {
        LPARAM lp = e.value;
        // With a record, the message parameter carries a pointer to a block made from its bytes
        // instead of the plain value.
        if (e.hasRecord) lp = reinterpret_cast<LPARAM>(Block(e.record.data(), e.record.size()));
        Send(int(e.code), lp, e.status);
        // The library's own answers to the refresh chain follow on the wire.
        while (!Lib().pending.empty()) {
            // The call is copied before erase destroys the element.
            const std::string call = Lib().pending.front();
            Lib().pending.erase(Lib().pending.begin());
            Answer(call);
        }
    }

    // Orders, trades and positions against the paper books; what differs, in words.
    std::string Differences(const simtrader::Exchange& ex) {
        std::ostringstream out;
        std::map<std::string, const CVexaOrderField*> orders;
        for (int i = 0; i < Stores().orders.GetCount(); ++i) {
            const CVexaOrderField& o = Stores().orders.GetItems()[i];
            // Checked before the assignment below, which would silently replace the first entry
            // with the second.
            if (orders.count(o.orderRef)) out << "order " << o.orderRef << " stored twice\n";
            orders[o.orderRef] = &o;
        }
        for (const auto& o : ex.Orders()) {
            auto it = orders.find(std::to_string(o.ref));
            if (it == orders.end()) {
                out << "order " << o.ref << " missing\n";
                continue;
            }
            // Only the traded volume and the status are compared; price and total volume are not.
            if (it->second->tradedVolume != o.traded || it->second->orderStatus != o.status)
                out << "order " << o.ref << " " << it->second->tradedVolume << it->second->orderStatus << " vs "
                    << o.traded << o.status << "\n";
        }
        // The loop above walks the paper's orders alone, so an order known only to the terminal
        // shows up here, by the count.
        if (orders.size() != ex.Orders().size()) out << orders.size() << " orders vs " << ex.Orders().size() << "\n";
        // Multisets keep repeats: a trade stored twice gives "7/3/2" two times against one fill
        // and is reported, where plain sets would hide it.
        std::multiset<std::string> trades, fills;
        for (int i = 0; i < Stores().trades.GetCount(); ++i) {
            const Trade_Lite& t = Stores().trades.GetItems()[i];
            trades.insert(std::string(t.tradeId) + "/" + t.orderRef + "/" + std::to_string(t.volume));
        }
        for (const auto& f : ex.Fills())
            fills.insert(std::to_string(f.id) + "/" + std::to_string(f.orderRef) + "/" + std::to_string(f.volume));
        if (trades != fills) out << trades.size() << " trades vs " << fills.size() << " fills\n";
        // Volumes are summed by code and direction, because the terminal may keep several lines
        // for one side: lines of 3 and 2 count as 5.
        std::map<std::string, int> held, paper;
        for (int i = 0; i < Stores().positions.GetCount(); ++i) {
            const InvestorPosition_Lite& p = Stores().positions.GetItems()[i];
            if (p.volume) held[std::string(p.code) + p.direction] += p.volume;
        }
        for (const auto& p : ex.Positions())
            if (p.Volume()) paper[ex.Contracts()[size_t(p.contract)].code + p.direction] += p.Volume();
        // Indexing held adds a zero entry for a position the terminal lacks, which is then
        // reported as 0 against the paper's volume.
        for (const auto& [key, volume] : paper)
            if (held[key] != volume) out << "position " << key << " " << held[key] << " vs " << volume << "\n";
        // The other direction: positions only the terminal holds. Entries the loop above added
        // have their key in paper and are passed over.
        for (const auto& [key, volume] : held)
            if (volume && !paper.count(key)) out << "position " << key << " held " << volume << ", none on paper\n";
        return out.str();
    }
};

TEST_P(MoneyPath, RandomRunsEndWithTheBooksOfThePaperExchange) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The terminal's area and the exchange are both made anew for a seed, so the two sides
        // start together.
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        S().TradingPage = TradingPage::Trade;
        simtrader::Exchange ex(20260105, 20260105, 5000000);
        ex.SetFlavour(GetParam().flavour);
        ex.SetFillTelling(GetParam().telling);
        std::deque<simtrader::Event> wire;
        Paper = &ex;
        Wire = &wire;
        LoadContracts(ex);
        const std::vector<std::string> codes = {"cu2601", "m2601", "rb2601"};
        std::mt19937_64 rng(seed);
        // True for that many of the 100 possible remainders. Each call uses up one draw, so adding
        // or removing a call changes the rest of the run for a given seed.
        auto chance = [&](int percent) { return int(rng() % 100) < percent; };
        int second = kTen;
        for (int step = 0; step < 160; ++step) {
            std::vector<simtrader::Event> out;
            // Half of the steps insert an order, two in ten cancel, two in ten let a second pass,
            // and one in ten may drop the link, which happens in 30 percent of those.
            const int action = int(rng() % 10);
            if (action < 5) {
                const std::string& code = codes[rng() % codes.size()];
                const int c = ex.Find(code);
                if (c < 0) continue;
                const auto book = ex.BookOf(c, second);
                const char direction = chance(50) ? '0' : '1';
                const bool open = chance(60);
                const char offset = open ? '0' : (ex.Contracts()[size_t(c)].closeTodayApart ? '3' : '1');
                const double best = ex.PriceOf(c, (direction == '0' ? book.asks : book.bids)[0].price);
                const double tick = double(ex.Contracts()[size_t(c)].tick) / ex.Contracts()[size_t(c)].scale;
                // Starting at the price of the opposite side, the order moves zero to two ticks
                // away from the market. With best 100 and tick 10 a buy asks 100, 90 or 80 and a
                // sell 100, 110 or 120, so some orders can trade at once and others rest.
                const double price = best + (direction == '0' ? -1 : 1) * tick * double(rng() % 3);
                std::string ref, message;
                ex.Insert(code, "", price, 1 + int(rng() % 4), direction, offset, '1', '2', second, ref, message, out);
            } else if (action < 7) {
                for (const auto& o : ex.Orders())
                    if ((o.status == '3' || o.status == '1') && chance(40)) {
                        ex.Cancel(std::to_string(o.ref), second, out);
                        break;
                    }
            } else if (action < 9) {
                ++second;
                ex.MatchSecond(second, out);
            } else if (chance(30)) {
                out.push_back({TradeEventCode::ConnectionState, 0, false, {}, -1});
                out.push_back({TradeEventCode::ConnectionState, 0, false, {}, 1});
            }
            // Pushes repeated or swapped with the next one, as a link that resends or reorders.
            for (size_t i = 0; i < out.size(); ++i) {
                const bool push = out[i].code == TradeEventCode::OrderPush || out[i].code == TradeEventCode::TradePush;
                // After a swap the push sits at i + 1 and is looked at again in the next round, so
                // it can slip back several places.
                if (push && i + 1 < out.size() && chance(10)) std::swap(out[i], out[i + 1]);
                wire.push_back(out[i]);
                if (push && chance(15)) wire.push_back(out[i]);
            }
            // Some of the wire goes out now, the rest later.
            while (!wire.empty() && chance(70)) {
                // The event is copied out, since a reference to the front would dangle after
                // pop_front. What stays queued leaves the terminal behind the exchange.
                const simtrader::Event e = wire.front();
                wire.pop_front();
                Deliver(e);
            }
        }
        while (!wire.empty()) {
            const simtrader::Event e = wire.front();
            wire.pop_front();
            Deliver(e);
        }
        // Guards against a run that agrees only because hardly anything happened. A failure here
        // ends the test, later seeds included.
        ASSERT_GT(ex.Fills().size(), 10u) << "the run should trade";
        EXPECT_EQ(Differences(ex), "") << "after the pushes";
        // A lost link and its return: the refresh chain rebuilds the same books.
        Deliver({TradeEventCode::ConnectionState, 0, false, {}, -1});
        S().LastQueryTick = 0;
        Deliver({TradeEventCode::ConnectionState, 0, false, {}, 1});
        while (!wire.empty()) {
            const simtrader::Event e = wire.front();
            wire.pop_front();
            Deliver(e);
        }
        EXPECT_EQ(Differences(ex), "") << "after the refresh";
        EXPECT_EQ(S().RefreshChainActive, 0);
        ExpectAllHandedBack();
    }
}

// The two Forlink rows differ only in how a fill is told; the last row tells it by trade pushes
// again, but with packed records.
INSTANTIATE_TEST_SUITE_P(
    Flavours, MoneyPath,
    ::testing::Values(Flavour{simtrader::Flavour::Forlink, simtrader::FillTelling::Both, "Both"},
                      Flavour{simtrader::Flavour::Wxbxg, simtrader::FillTelling::FillReport, "FillReports"},
                      Flavour{simtrader::Flavour::Forlink, simtrader::FillTelling::TradePush, "TradePushes"},
                      Flavour{simtrader::Flavour::Default, simtrader::FillTelling::TradePush, "PackedTradePushes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
