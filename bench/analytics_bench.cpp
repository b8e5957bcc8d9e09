// Option data center initialisation: 1,000 or 10,000 options (ten to a future) in three exchanges, one of each code
// form (dashed, side infix, side first), with an option list per exchange.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data_center.h"
#include "core/calc_center.h"
#include "marketdata/data_io.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"

namespace {

namespace fs = std::filesystem;

// Ten options make five strikes with a call and a put each. The capacity of each exchange and the
// scale in futuresOf both depend on this number.
constexpr int kOptionsPerFuture = 10;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One name-table row. variety is a position in the market's variety list, not a kind: on the
// exchanges 0 is the future (kind 100) and 1 the option (kind 110).
struct Instrument {
    std::string code, name;
    uint8_t variety;
};

// For product AA, January 2024 and a call at 2000 the forms give AA2401-C-2000, AA401C2000 and
// C2000AA401. Only the dashed form keeps all four digits of the month.
enum Form { kDashed, kSideInfix, kSideFirst };

// futures is the count at the full size of 10,000 options; the three rows add up to 1,000 futures.
// Smaller runs scale it down.
struct Exchange {
    int16_t id;
    const char* folder;
    Form form;
    int futures;
};

const Exchange kExchanges[] = {
    {2100, "dce", kDashed, 400}, {2200, "czce", kSideInfix, 300}, {2000, "shfe", kSideFirst, 300}};

// Product letters without C or P, so a code never shows a side letter where none is meant.
std::string Letters(int product) {
    // 22 letters, the first one changing fastest: product 1 is BA, product 22 is AB. Pairs stay
    // distinct up to 484 products, and the largest run needs only 34 on an exchange.
    const char* alphabet = "ABDEFGHJKLMNQRSTUVWXYZ";
    std::string out;
    out += alphabet[product % 22];
    out += alphabet[(product / 22) % 22];
    return out;
}

MKTINFO Definition(int16_t id, uint8_t kind, const char* folder, std::vector<uint8_t> varietyKinds, uint16_t capacity) {
    MKTINFO m;
    // The record is later copied to the file byte for byte, so padding and unused varieties are
    // cleared too.
    memset(&m, 0, sizeof m);
    m.id = id;
    m.kind = kind;
    strcpy(m.folder, folder);
    m.capacity = capacity;
    m.varietyCount = static_cast<uint16_t>(varietyKinds.size());
    m.openMinute = 900;
    m.closeMinute = 1500;
    for (size_t v = 0; v < varietyKinds.size(); ++v) {
        m.varieties[v].kind = varietyKinds[v];
        m.varieties[v].sessionCount = 1;
        m.varieties[v].sessionStart[0] = 900;
        m.varieties[v].sessionEnd[0] = 1500;
    }
    strcpy(m.extension, "vx");
    return m;
}

// Futures with ten options each, spread over three exchanges as 4:3:3; the options number optionCount.
class OptionTree {
  public:
    explicit OptionTree(int optionCount) {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern);
        for (const char* dir : {"/vexa/program", "/vexa/cfg", "/vexa/data", "/VexaUser"})
            fs::create_directories(root_ + dir);

        std::string table(kMarketTableFileSize, '\0');
        // Must equal the number of entries in defs: the stock market and the three exchanges.
        uint16_t count = 4;
        memcpy(&table[8], &count, 2);
        std::vector<MKTINFO> defs = {Definition(1000, kMarketStocks, "sse", {1}, 16)};
        // Multiplying before dividing keeps the integer result exact for multiples of 100: 1,000
        // options give 40, 30 and 30 futures, hence 400 + 300 + 300 options. Other counts may
        // round down, and the total would then miss the number the benchmark checks for.
        auto futuresOf = [optionCount](const Exchange& e) { return e.futures * optionCount / 10000; };
        for (const Exchange& e : kExchanges)
            defs.push_back(Definition(e.id, kMarketFutures, e.folder, {100, 110},
                                      static_cast<uint16_t>(futuresOf(e) * (1 + kOptionsPerFuture))));
        for (size_t i = 0; i < defs.size(); ++i)
            memcpy(&table[kMarketTableHeader + i * sizeof(MKTINFO)], &defs[i], sizeof(MKTINFO));
        WriteBytes(root_ + "/vexa/cfg/mkinfo.cfg", table);
        uint32_t version = kDataVersion;
        WriteBytes(root_ + "/vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));

        WriteMarket("sse", {{"000300", "CSI300", 0}, {"000016", "SSE50", 0}}, false);
        for (const Exchange& e : kExchanges) {
            std::vector<Instrument> items;
            std::string list =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Class Market=\"X\" "
                "DateTime=\"2024-03-12 15:30:00\"/><List>\n";
            // Collected so that the options can be added in a second pass: all futures take the
            // first positions of the name table and the options follow.
            std::vector<std::string> futures;
            for (int f = 0; f < futuresOf(e); ++f) {
                char month[8];
                snprintf(month, sizeof month, "%d", 2401 + f % 12);
                // Twelve months to a product: f = 13 is product 1, month 2402, so BA2402 when
                // dashed and BA402 otherwise. The name keeps the four-digit month in either case.
                std::string code = Letters(f / 12) + (e.form == kDashed ? month : month + 1);
                futures.push_back(code);
                items.push_back({code, Letters(f / 12) + month, 0});
                list += "<Item Code=\"" + code + "\" T3003=\"1\" T3006=\"10\"/>\n";
            }
            for (const std::string& code : futures) {
                for (int k = 0; k < kOptionsPerFuture; ++k) {
                    // k / 2 picks the strike and k % 2 the side: k = 0 and 1 are the call and put
                    // at 2000, k = 9 is the put at 2400.
                    std::string strike = std::to_string(2000 + 100 * (k / 2));
                    const char* side = k % 2 ? "P" : "C";
                    std::string option = e.form == kDashed      ? code + "-" + side + "-" + strike
                                         : e.form == kSideInfix ? code + side + strike
                                                                : side + strike + code;
                    items.push_back({option, "", 1});
                }
            }
            // Goes before option.xml, because WriteMarket creates the folder that file is written
            // into.
            WriteMarket(e.folder, items, true);
            WriteBytes(root_ + "/vexa/data/" + e.folder + "/option.xml", list + "</List></Root>\n");
        }

        previous_ = fs::current_path();
        fs::current_path(root_ + "/vexa/program");
        ok_ = InitMarkets(1, nullptr);
    }
    // The centres outlive a single tree, so they are emptied before the markets go; the next run
    // then does not meet an index built over this one.
    ~OptionTree() {
        DataCenter::FreeInstance();
        CalcCenter::Instance()->Clear();
        DestroyMarkets();
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    bool Ok() const { return ok_; }

  private:
    void WriteMarket(const std::string& folder, const std::vector<Instrument>& items, bool extraCodes) {
        fs::create_directories(root_ + "/vexa/data/" + folder);
        std::string names, extra;
        for (const Instrument& i : items) {
            NAMEITEM item;
            memset(&item, 0, sizeof item);
            item.variety = i.variety;
            // Copying one byte less than the field leaves the zero from memset as terminator;
            // longer text is cut.
            strncpy(item.code, i.code.c_str(), sizeof item.code - 1);
            strncpy(item.name, i.name.c_str(), sizeof item.name - 1);
            item.divisor = 1000;
            names.append(reinterpret_cast<const char*>(&item), sizeof item);
            // The second table has a fixed 21 bytes per instrument, up to 20 of code and at least
            // one zero, in the same order as the name records. The longest code built here has 13
            // characters.
            std::string field(21, '\0');
            memcpy(&field[0], i.code.data(), i.code.size() < 20 ? i.code.size() : 20);
            extra += field;
        }
        WriteBytes(root_ + "/vexa/data/" + folder + "/nametbl.vx", names);
        if (extraCodes) WriteBytes(root_ + "/vexa/data/" + folder + "/nametble.vx", extra);
    }

    std::string root_;
    fs::path previous_;
    bool ok_ = false;
};

void BM_OptionCenterInit(benchmark::State& state) {
    const size_t wanted = static_cast<size_t>(state.range(0));
    OptionTree tree(static_cast<int>(wanted));
    if (!tree.Ok()) {
        state.SkipWithError("the market table did not build");
        return;
    }
    RegisterOptionsCalculator();
    // The cast is unchecked, so the type constant and the class must stay in step.
    auto* index = static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
    size_t options = 0;
    for (auto _ : state) {
        // Init runs again on the same centre each time. The count starts from zero with it, and
        // walking the underlyings is part of the measured time.
        index->Init(nullptr);
        options = 0;
        for (const STKPTR& u : index->GetUnderlyings()) options += index->GetOptionsOfUnderlying(u).size();
    }
    // Compares the last pass with the requested number, so options that were lost or counted twice
    // turn the run into an error.
    if (options != wanted) state.SkipWithError("not every option was indexed");
    state.counters["options"] = static_cast<double>(options);
}
BENCHMARK(BM_OptionCenterInit)->Arg(1000)->Arg(10000)->ArgName("options")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
