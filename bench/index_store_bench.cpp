// The indicator store at start-up: deciphering a 1 MB store file, and loading and compiling a store of 600
// indicators (the main frame waits for both).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/user_path.h"
#include "formula/des_enc.h"
#include "formula/index_record.h"
#include "formula/index_store.h"

namespace {

namespace fs = std::filesystem;

// Measures the two costs of getting an indicator store into memory: deciphering alone, on a
// generated buffer, and the full load through LoadIndexFiles. For the load, StoreTree builds
// groups in memory, turns them into a store image, enciphers it and writes it to a temporary
// folder, then makes that tree the working directory. The tree must therefore stand before the
// first load and outlive the last one. This key goes both into usersetting.ini and into the cipher
// that writes the store file, so a change here reaches both.
const char kKey[] = "BenchStoreKey016";

// The formulas take their periods from the names SHORT, MID and LONG, so an indicator using them
// needs parameters with exactly these names. StoreTree deals the six out in turn, 100 indicators
// to each.
const char* const kFormulas[] = {
    "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;",
    "RSV:=(CLOSE-LLV(LOW,SHORT))/(HHV(HIGH,SHORT)-LLV(LOW,SHORT))*100;K:SMA(RSV,MID,1);D:SMA(K,MID,1);J:3*K-2*D;",
    "MA1:MA(CLOSE,SHORT);MA2:MA(CLOSE,MID);MA3:MA(CLOSE,LONG);",
    "LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),SHORT,1)/SMA(ABS(CLOSE-LC),SHORT,1)*100;REFLINE:20,50,80;",
    "MID0:MA(CLOSE,LONG);UPPER:MID0+2*STD(CLOSE,LONG);LOWER:MID0-2*STD(CLOSE,LONG);",
    "TYP:=(HIGH+LOW+CLOSE)/3;CCI:(TYP-MA(TYP,SHORT))/(0.015*AVEDEV(TYP,SHORT));",
};

CVxIndexParam Param(const char* name, double value) {
    CVxIndexParam p;
    // Clears the whole record first, because the copy below writes only the name and its
    // terminator.
    memset(&p, 0, sizeof p);
    strcpy(p.name, name);
    p.minimum = 1;
    p.maximum = 500;
    p.defaultValue = p.value = value;
    p.spare = 1;
    return p;
}

// A runtime tree in a temporary folder holding a store of 600 system indicators in 20 groups.
struct StoreTree {
    std::string root;
    std::string previous;

    StoreTree() {
        std::string pattern = (fs::temp_directory_path() / "vxbench-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? pattern : "";
        for (const char* sub : {"VexaUser", "vexa/program", "vexa/cfg"}) fs::create_directories(fs::path(root) / sub);
        std::ofstream(fs::path(root) / "vexa/cfg/usersetting.ini") << "[Index]\nStoreKey=" << kKey << "\n";
        CVxIndexGroup* first = nullptr;
        // Points at the pointer that the next group goes into: first to begin with, then the next
        // field of the group just added. The groups thus stay in order without a special case for
        // the first.
        CVxIndexGroup** link = &first;
        for (int g = 0; g < 20; ++g) {
            auto* group = new CVxIndexGroup;
            group->SetName(("G" + std::to_string(g)).c_str());
            for (int i = 0; i < 30; ++i) {
                auto* index = new CVxIndex;
                snprintf(index->name, sizeof index->name, "I%03d", g * 30 + i);
                strcpy(index->description, "benchmark indicator");
                index->AddParam(Param("SHORT", 9));
                index->AddParam(Param("MID", 3));
                index->AddParam(Param("LONG", 26));
                // The running number picks the formula: the last indicator, I599, has 599 % 6 = 5
                // and gets the CCI formula.
                index->SetFormula(kFormulas[(g * 30 + i) % 6]);
                index->flags = kIndexSystem;
                group->AddIndex(index);
            }
            *link = group;
            link = &group->next;
        }
        std::string plain = BuildIndexStoreImage(first, true), envelope;
        delete first;
        CDesEnc(kKey).EncryptBuffer(plain.data(), plain.size(), envelope);
        std::ofstream(fs::path(root) / "vexa/cfg/VxIndexS.dat", std::ios::binary) << envelope;
        previous = fs::current_path().string();
        // UserPath is relative, so it depends on this change of directory: two levels up from
        // vexa/program is the root that holds VexaUser.
        fs::current_path(fs::path(root) / "vexa/program");
        strcpy(UserPath, "../../VexaUser/");
    }
    ~StoreTree() {
        CVxIndexManager::Instance()->Clear();
        // Leaves the temporary tree before removing it, since the working directory lies inside.
        fs::current_path(previous);
        fs::remove_all(root);
    }
};

void BM_DecipherStore1MB(benchmark::State& state) {
    CDesEnc cipher(kKey);
    std::string plain(1 << 20, 'x'), envelope, back;
    // 131 is odd, so the bytes run through all 256 values before they repeat.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 131);
    cipher.EncryptBuffer(plain.data(), plain.size(), envelope);
    for (auto _ : state) {
        cipher.DecryptBuffer(envelope.data(), envelope.size(), back);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_DecipherStore1MB)->Unit(benchmark::kMillisecond);

void BM_LoadAndCompile600Indicators(benchmark::State& state) {
    StoreTree tree;
    for (auto _ : state) {
        // Empties the store so that each pass loads from nothing; this clearing is part of the
        // measured time.
        CVxIndexManager::Instance()->Clear();
        LoadIndexFiles();
        benchmark::DoNotOptimize(CVxIndexManager::Instance()->GetIndexAt(599));
    }
    // Positions count from 0, so 599 is the last of the 600 indicators.
    if (!CVxIndexManager::Instance()->GetIndexAt(599)) state.SkipWithError("the store did not load whole");
}
BENCHMARK(BM_LoadAndCompile600Indicators)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
