// The T-board's option figures against the test's own: prices and option items pushed as the quote simulator
// encodes them, read by the real-time client, and every visible cell of the figure columns compared with the
// figure worked out here from the pushed prices by the option calculator's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/util_globals.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/real_clnt.h"
#include "options/tboard_cells.h"
#include "tboard_view_fixture.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

using namespace vxtest;

constexpr uint16_t kDce = 2100;
constexpr int kRatio = 10;

struct Pushed {
    double price = 0;  // the option's last price
    double impliedVolatility = 0, delta = 0;
};

class TBoardFigures : public TBoardView {
  protected:
    TBoardFigures() {
        savedStyle = BoardRowStyle;
        BoardRowStyle = 0;
        tree.Tree().WriteFile("vexa/cfg/Setting.ini",
                              "[OpCTableDef]\r\nCount=7\r\nId=74,75,82,83,85,86,87\r\nColWidth=8,8,8,8,8,8,8\r\n");
    }
    ~TBoardFigures() override { BoardRowStyle = savedStyle; }

    // One frame per record, as the feed packs them.
    static void Push(TRealDataClnt& client, const std::string& record) {
        const std::string frame = quotesim::RecordsFrame(record, quotesim::Packing::Plain);
        ASSERT_TRUE(client.FeedReceived(frame.data(), int(frame.size())));
    }
    static void PushLast(TRealDataClnt& client, const std::string& code, double price) {
        quotesim::QuoteFields q;
        q.marketId = kDce;
        q.code = code;
        q.time = 100000;
        q.last = q.high = q.low = int32_t(std::lround(price * 1000));
        q.totalVolume = 10;
        Push(client, quotesim::QuoteRecordBytes(1, q));
    }

    // The figure of the column for an option at strike k, from the pushed prices; the text the cell must show.
    static std::string Expected(int id, bool call, double s, double k, const Pushed& p) {
        const double intrinsic = std::max(0.0, call ? s - k : k - s);
        const double leverage = s / (p.price * kRatio);
        char text[32];
        auto price = [&](double v) {
            if (v <= 0) return std::string("---");
            snprintf(text, sizeof text, "%.2f", v);
            return std::string(text);
        };
        double v = 0;
        switch (id) {
            case 74:
                return price(intrinsic);
            case 75:
                return price(std::max(0.0, p.price - intrinsic));
            case 82:
                v = leverage;
                break;
            case 83:
                v = call ? ((k + p.price / kRatio) / s - 1) * 100 : (1 - (k - p.price / kRatio) / s) * 100;
                break;
            case 85:
                v = p.impliedVolatility;
                break;
            case 86:
                v = p.delta;
                break;
            case 87:
                v = leverage * p.delta;
                break;
        }
        snprintf(text, sizeof text, "%.2f", v);
        return text;
    }
    int savedStyle = 0;
};

TEST_F(TBoardFigures, EveryVisibleFigureCellIsTheFigureOfThePushedPrices) {
    const double s = 2861.5;
    Make(Ref(1, "m1707-C-2850"), 1600, 900);
    ASSERT_EQ(view->Layout.ColumnCount, 7);
    // Every option of the series exercised ten to one, as its option list would say.
    std::map<std::string, Pushed> pushed;
    TRealDataClnt client;
    PushLast(client, "m1707", s);
    for (int strike = 2000; strike < 4000; strike += 50)
        for (char side : {'C', 'P'}) {
            char code[32];
            snprintf(code, sizeof code, "m1707-%c-%d", side, strike);
            if (!FindInstrument(code, 1)) continue;
            Index()->FindOptionsData(Ref(1, code))->exerciseRatio = kRatio;
            // Prices around the intrinsic value, some of them below it (no time value left).
            const double intrinsic = std::max(0.0, side == 'C' ? s - strike : strike - s);
            const int step = (strike / 50) % 4;
            Pushed p{std::max(1.5, intrinsic + 12.5 * step - 6), 0.18 + strike / 100000.0,
                     (side == 'C' ? 1 : -1) * (0.05 + 0.9 * (step + 1) / 5)};
            pushed[code] = p;
            PushLast(client, code, p.price);
            Push(client, quotesim::OptionRecordBytes(kDce, code, {{3008, p.impliedVolatility}, {3009, p.delta}}));
        }
    view->RefreshAll();
    TMsgDrawGrid* calls = view->DrawGrid1;
    const int top = calls->TopRow, last = std::min<int>(calls->RowCount - 1, top + calls->VisibleRowCount - 1);
    ASSERT_GT(last - top, 10);
    int compared = 0;
    for (int r = top; r <= last; ++r) {
        TStlStk* row = view->Chain.GridRow(r);
        ASSERT_NE(row, nullptr) << r;
        for (bool call : {true, false}) {
            if (!(call ? row->CallPresent : row->PutPresent)) continue;
            BLKSTKPTR& record = call ? row->Call : row->Put;
            const std::string code = CodeOf(GetNameItem(SideContract(record)));
            const double k = atoi(code.c_str() + 8);
            const Pushed& p = pushed[code];
            TBoardCellState state;
            state.gridRow = r;
            for (int c = 0; c < view->Layout.ColumnCount; ++c) {
                const int id = view->Layout.ColumnIds[c];
                const TBoardCellLook look = SideCellLook(id, record, view->Flash, state);
                EXPECT_EQ(look.text, Expected(id, call, s, k, p)) << code << " column " << id;
                const double signedIntrinsic = call ? s - k : k - s;
                EXPECT_EQ(look.fill, signedIntrinsic > 0 ? 64 : 66) << code;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
