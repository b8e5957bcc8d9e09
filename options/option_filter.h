// The option filter's rules apart from its form: the criteria read from the form's values with their checks, the
// first pass over the chosen underlyings' series (strike levels around the money, expiry window, calls or puts, in
// the money) and the second pass over the candidates' own quotes (volume and open-interest ratios, premium rate).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/packed_date_time.h"
#include "marketdata/stkptr.h"

class OptionsCalculator;
class QuoteBoardServices;

// A ratio or level at -2 is switched off; anything from -1 up counts as switched on.
struct OptionFilterCriteria {
    int MonthMode = 0;  // 0 all months, 1 the next month, 2 the next three
    PackedDateTime ExpiryLimit = PackedDateTime::FromValue(0);
    int CallPutMode = 0;  // 0 both, 1 calls, 2 puts, 3 neither
    float VolumeRatio = -2.0f;
    float OpenInterestRatio = -2.0f;
    int AtmLevels = -2;
    int ValueMode = 0;  // 0 all, 1 in the money only, 2 premium rate below the limit
    float PremiumLimit = 0;
};

// The form's values as the user left them: ticks, chosen modes and edit texts.
struct OptionFilterInput {
    int monthMode = 0;
    bool calls = true, puts = true;
    bool volumeOn = false, openInterestOn = false, levelsOn = false;
    std::string volume = "0", openInterest = "0", levels = "0";
    int valueMode = 0;
    std::string premium = "0";
    std::string blockName;  // GBK
};

// The first check that fails gives its message and nothing is read; else "" with the criteria read, the expiry
// window counted from now.
std::string ReadOptionFilterCriteria(const OptionFilterInput& input, PackedDateTime now, OptionFilterCriteria& out);

// The underlyings the list offers: the index options' (kind 112) when 指数 is ticked, then the futures options'
// (kind 110) when 期货 is.
std::vector<std::string> OptionFilterUnderlyings(const OptionsCalculator& calc, bool index, bool futures);

// The options that passed the first pass, under their underlying, in the underlying's order.
using OptionCandidates = std::map<STKPTR, std::vector<STKPTR>>;

// The first pass over one series: the survivors join the underlying's list (several expiries accumulate).
void SelectCandidates(const OptionsCalculator& calc, const OptionFilterCriteria& criteria, const STKPTR& underlying,
                      std::vector<STKPTR> options, OptionCandidates& candidates);
// The first pass over every expiry of every product given; returns the candidate total (each underlying counts
// itself and its options).
int BuildCandidates(const OptionsCalculator& calc, const OptionFilterCriteria& criteria,
                    const std::vector<std::string>& products, OptionCandidates& candidates);
// A quote-ranking reply of the run, read for the column asked (6 last price, 7 volume, 10 last price and previous
// settlement, 59 open interest) into the market table: only a regular file whose size is a whole number of records,
// every one naming a market of the table and an instrument within it, is applied, and then whole. The file goes in
// every case. True when it was applied.
bool ApplyOptionFilterReply(const std::string& path, int column);

// The second pass on the quotes as the market table holds them: the options that pass, in the candidates' order.
std::vector<STKPTR> FilterAll(const OptionsCalculator& calc, const OptionFilterCriteria& criteria,
                              const OptionCandidates& candidates);

// A user-made block (kind 5) in use, as the list of 筛选结果存储到 offers it.
struct OptionFilterBlock {
    std::string name;
    int blockId;
};
// Those blocks in table order.
std::vector<OptionFilterBlock> OptionFilterBlocks();
// The block id of the listed block whose name is name without regard to case; -1 when none is.
int FindOptionFilterBlock(const std::vector<OptionFilterBlock>& list, const std::string& name);
// Stores the results in the listed block (-1: a new user block of that name in the user group, the block menus made
// again): members it holds already are skipped and a full block takes no more. The user group is then saved, the
// menus made again and the views told. False when there is nothing to store or nowhere to store it.
bool SaveOptionFilterResults(const std::vector<STKPTR>& results, int listedBlockId, const std::string& name,
                             QuoteBoardServices* services);
