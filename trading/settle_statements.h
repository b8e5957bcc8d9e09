// Settlement statements: the record lists a run of daily statements fills, and the four statement parsers (customer,
// floating, spaced and bar-table layouts) that read one statement's text into them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StatementDate {
    char Date[12];
};

struct EquityPoint {
    char Date[16];
    double Equity;
};

struct StatementTrade {
    char Date[12];
    char TradeDate[12];
    char Exchange[8];
    char Contract[32];
    char Direction[4];
    char Hedge[4];
    char TradeNo[32];
    double Price;
    double CloseProfit;
    int32_t Volume;
    double Amount;
    char OpenClose[8];
    double Fee;
};

struct CloseDetail {
    char Date[12];
    char CloseNo[32];
    char CloseDate[12];
    char Exchange[8];
    char Contract[32];
    char OpenDate[12];
    char Direction[4];
    int32_t Volume;
    double OpenPrice;
    double ClosePrice;
    double CloseProfit;
    double PrevSettle;
};

struct StatementHolding {
    char Date[12];
    char Exchange[8];
    char Contract[32];
    char Hedge[4];
    int32_t BuyVolume;
    double BuyAverage;
    int32_t SellVolume;
    double SellAverage;
    double SettlePrice;
    double PositionProfit;
    double ExtraValue;
    double Margin;
};

struct BarHolding {
    char Contract[32];
    char Hedge[8];
    int32_t BuyVolume;
    double BuyAverage;
    int32_t SellVolume;
    double SellAverage;
    double PositionProfit;
    double Margin;
};

// Sums over a whole statement run, wide enough that no run of 32-bit volumes overflows them.
struct CloseGroup {
    int64_t Count;
    int64_t Volume;
    double Profit;
};

// Groups: all closes, long closes, long with profit, long with loss, short closes, short with profit, short with loss.
struct ContractCloseStats {
    char Contract[32];
    CloseGroup Groups[7];
};

// The lists one run fills, day after day.
struct StatementLists {
    std::vector<StatementDate> TongJiRiQi;
    std::vector<EquityPoint> PriceBegin;
    std::vector<EquityPoint> PriceEnd;
    std::vector<StatementTrade> ChengJiaoJiLu;
    std::vector<CloseDetail> PingCangMingXi;
    std::vector<BarHolding> ChiCangMingXi;
    std::vector<StatementHolding> ChiCangMingXiJsd;
    std::vector<double> KeYongZiJin;
    std::vector<double> ChuRuJin;
    std::vector<double> ShouXuFei;
    std::vector<double> PingCangYingKui;
    std::vector<double> BaoZhengJin;
    std::vector<double> ChiCangYingKui;
    std::vector<ContractCloseStats> PingCangTongJi;
    std::vector<double> DingShiYingKuiHuiZong;

    // Everything but the equity points, which the next run empties when it starts.
    void ClearAfterRun();
};

// What a statement says of its holder; empty texts leave the dialog's fields as they are.
struct StatementHolder {
    char CustomerName[32] = {};
    char AccountNo[16] = {};
};

// The statement layout by the trading system's value: 0 bar table, 1 spaced, anything else the customer statement
// (which turns to the floating rules by itself).
enum class StatementLayout { BarTable = 0, Spaced = 1, Customer = 2 };
StatementLayout StatementLayoutOf(int value);

// One statement's text (GBK) into the lists.
void ParseStatement(StatementLayout layout, std::string_view text, StatementLists& lists, StatementHolder& holder);
void ParseCustomerStatement(std::string_view text, StatementLists& lists, StatementHolder& holder);
void ParseFloatingStatement(std::string_view text, StatementLists& lists, StatementHolder& holder);
void ParseSpacedStatement(std::string_view text, StatementLists& lists, StatementHolder& holder);
void ParseBarStatement(std::string_view text, StatementLists& lists, StatementHolder& holder);

// A statement file as the parsers take it: false when it cannot be read or is beyond kStatementSizeLimit.
constexpr size_t kStatementSizeLimit = 64u << 20;
bool ReadStatementFile(const char* path, std::string& text);

// A text into a fixed field, cut to fit without splitting a GBK character.
void CopyField(char* field, size_t width, std::string_view text);
template <size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    CopyField(field, N, text);
}
