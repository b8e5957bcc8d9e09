// Random bytes as a settlement statement of one of the four layouts (the first byte picks it) or as a cache file
// (first byte 4 and up). Every record kept must hold terminated texts; a cache read is whole or refused, never
// longer than the length it names. Nothing may crash, loop or read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trading/settle_cache.h"
#include "trading/settle_report.h"
#include "trading/settle_statements.h"

namespace {

template <size_t N>
void CheckText(const char (&field)[N]) {
    if (memchr(field, 0, N) == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const int pick = data[0] % 6;
    if (pick >= 4) {
        std::string statement;
        const CacheRead read = UnpackStatement(rest, statement);
        if (read == CacheRead::Damaged && !statement.empty()) abort();
        if (read == CacheRead::Statement && PackStatement(statement).empty() != statement.empty()) abort();
        return 0;
    }
    StatementLists lists;
    StatementHolder holder;
    if (pick == 3)
        ParseFloatingStatement(rest, lists, holder);
    else
        ParseStatement(StatementLayoutOf(pick), rest, lists, holder);
    CheckText(holder.AccountNo);
    CheckText(holder.CustomerName);
    for (const StatementTrade& t : lists.ChengJiaoJiLu) {
        CheckText(t.Contract);
        CheckText(t.TradeNo);
        CheckText(t.OpenClose);
    }
    for (const CloseDetail& c : lists.PingCangMingXi) {
        CheckText(c.CloseDate);
        CheckText(c.OpenDate);
    }
    // What the statements held goes on into the report, as after the last day of a run.
    SortClosesByDate(lists);
    BuildCloseStatistics(lists, data[0] & 0x40 ? 2 : 1);
    ComputeMarkToMarketTotal(lists);
    const std::string page = WriteReport(lists, {holder.CustomerName, holder.AccountNo, "", ""}, pick);
    if (page.find("</html>") == std::string::npos) abort();
    return 0;
}
