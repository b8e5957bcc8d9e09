// The option filter's criteria and its two passes.
#include "options/option_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analytics/options_calculator.h"
#include "core/text_case.h"
#include "core/whole_number.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "views/board_services.h"
#include "views/quote_fields.h"
#include "win32/layer.h"

namespace {

// Turns the form's values into criteria, narrows option series to candidates grouped under their
// underlying, and compares those candidates' quotes before storing what passes in a user block.
// SelectCandidates works mainly from the option index, while FilterAll works from volumes, open
// interest and premium rates. ApplyOptionFilterReply writes fetched figures into the market table
// that QuoteOf reads, so replies have to be applied before FilterAll for it to judge by them. The
// market table and the block table are the state shared with the rest of the program.
constexpr size_t kBlockNameBytes = 16;

// The result points into the market table itself. It is null when the market has no quotes or the
// index lies past its instruments, and both passes skip such a contract.
const QuoteRecord* QuoteOf(const STKPTR& p) {
    const TMarketData* market = GetMarket(p.market);
    if (!market || !market->quotes || p.index >= market->instrumentCount) return nullptr;
    return &market->quotes[p.index];
}

// A ticked ratio edit holds a whole number from 0 up; its value as a fraction.
bool ReadRatio(bool on, const std::string& text, float& out) {
    // Text behind an unticked box is not parsed, so a bad value there raises no message. The -2
    // lies below the -1 that FilterAll tests for, which switches the comparison off.
    if (!on) {
        out = -2.0f;
        return true;
    }
    int32_t value = 0;
    if (!ParseWholeNumber(text.c_str(), 0, INT32_MAX, value)) return false;
    // The edit is in percent: "150" becomes 1.5, so the option must exceed one and a half times
    // the underlying's figure.
    out = float(value) * 0.01f;
    return true;
}

// A record starts with four bytes, a market code and an instrument index of two bytes each. An
// int32_t after them makes 8; a double or two int32_t make 12. The 0 for other columns makes
// ApplyOptionFilterReply refuse the reply.
int ReplyRecordSize(int column) {
    switch (column) {
        case kFieldLast:
        case kFieldOpenInterest:
            return 8;
        case kFieldVolume:
        case kFieldChange:
            return 12;
        default:
            return 0;
    }
}

// Copies the value out because a field in a byte string need not be aligned for T, such as a
// double at offset 4. The caller must make sure that offset plus the size of T lies within bytes.
template <typename T>
T At(const std::string& bytes, size_t offset) {
    T v;
    memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

}  // namespace

std::string ReadOptionFilterCriteria(const OptionFilterInput& in, PackedDateTime now, OptionFilterCriteria& out) {
    // The checks fill a local copy, and out is assigned after the last of them, so a refused form
    // leaves the caller's criteria as they were.
    OptionFilterCriteria c;
    if (!ReadRatio(in.volumeOn, in.volume, c.VolumeRatio)) return "成交量比较值输入错误！";
    if (!ReadRatio(in.openInterestOn, in.openInterest, c.OpenInterestRatio)) return "持仓量比较值输入错误！";
    if (in.levelsOn) {
        int32_t levels = 0;
        // Unlike the two ratios, levels start at 1, so a ticked box with "0" in its edit is
        // refused.
        if (!ParseWholeNumber(in.levels.c_str(), 1, INT32_MAX, levels)) return "平直期权上下档位数输入错误！";
        c.AtmLevels = levels;
    }
    // The limit counts bytes, not characters: in GBK a Chinese character takes two, so eight of
    // them fill the name.
    if (in.blockName.empty() || in.blockName.size() > kBlockNameBytes) return "板块名称过长或为空！";
    c.MonthMode = in.monthMode;
    if (c.MonthMode == 1 || c.MonthMode == 2) {
        c.ExpiryLimit = now;
        // Mode 1 steps the limit on from now once and mode 2 three times. Mode 0 leaves it at
        // zero, which SelectCandidates does not look at.
        for (int m = 0; m < (c.MonthMode == 1 ? 1 : 3); ++m) NextMonth(c.ExpiryLimit);
    }
    // With both boxes unticked the mode is 3. That passes without a message here, and
    // SelectCandidates then drops every option.
    c.CallPutMode = in.calls ? (in.puts ? 0 : 1) : (in.puts ? 2 : 3);
    c.ValueMode = in.valueMode;
    // The premium limit has no message of its own: what does not read as a number is 0.
    if (c.ValueMode == 2) c.PremiumLimit = float(atof(in.premium.c_str()));
    out = c;
    return "";
}

std::vector<std::string> OptionFilterUnderlyings(const OptionsCalculator& calc, bool index, bool futures) {
    std::vector<std::string> codes;
    if (index) codes = calc.GetProductsOfKind(112);
    if (futures) {
        const std::vector<std::string> more = calc.GetProductsOfKind(110);
        codes.insert(codes.end(), more.begin(), more.end());
    }
    return codes;
}

// Takes options by value because it sorts and trims them. The level cut comes first and works on
// the strikes of the whole series, calls and puts together; the expiry, side and moneyness tests
// then thin out what is left.
void SelectCandidates(const OptionsCalculator& calc, const OptionFilterCriteria& c, const STKPTR& underlying,
                      std::vector<STKPTR> options, OptionCandidates& candidates) {
    const QuoteRecord* quote = QuoteOf(underlying);
    if (!quote) return;
    // An underlying that has not traded yet is judged by its previous settlement.
    const int32_t price = quote->last != 0 ? quote->last : quote->prevSettlement;
    const bool levels = c.AtmLevels >= 0;
    // A price is demanded just for the level and in-the-money criteria; with others, a series
    // whose underlying has no price still goes on.
    if ((levels || c.ValueMode == 1) && price == 0) return;
    if (levels) {
        // Sorting puts equal strikes side by side, which the level counting below relies on.
        std::stable_sort(options.begin(), options.end(), [&](const STKPTR& a, const STKPTR& b) {
            return calc.GetStrikePrice(a) < calc.GetStrikePrice(b);
        });
        // Upwards: each new strike above the price is one more level; past the last level the rest goes.
        int level = 0;
        // Holds the strike counted last, so a call and a put of one strike make one level. With
        // price 100, one level and strikes 90, 95, 100, 105 and 110, this loop cuts at 110 and the
        // next one at 90, leaving 95, 100 and 105. A strike equal to the price counts on neither
        // side and stays.
        int32_t counted = 0;
        for (size_t i = 0; i < options.size(); ++i) {
            const int32_t strike = calc.GetStrikePrice(options[i]);
            if (strike > price && strike != counted) {
                counted = strike;
                if (++level > c.AtmLevels) {
                    options.resize(i);
                    break;
                }
            }
        }
        // Downwards from the last one kept, alike below the price.
        level = 0;
        counted = 0;
        for (size_t i = options.size(); i-- > 0;) {
            const int32_t strike = calc.GetStrikePrice(options[i]);
            if (strike < price && strike != counted) {
                counted = strike;
                if (++level > c.AtmLevels) {
                    // Coming from above, i is the last option of the first strike too far down.
                    // Erasing through i also takes the others of that strike, since they stand
                    // before it.
                    options.erase(options.begin(), options.begin() + std::ptrdiff_t(i) + 1);
                    break;
                }
            }
        }
    }
    std::vector<STKPTR> survivors;
    for (const STKPTR& option : options) {
        if (c.MonthMode == 1 || c.MonthMode == 2) {
            PackedDateTime expiry = PackedDateTime::FromValue(0);
            // An option whose expiry can't be read is dropped; one expiring exactly at the limit
            // stays.
            if (!calc.GetExpiryDate(option, expiry) || expiry.Value() > c.ExpiryLimit.Value()) continue;
        }
        const int32_t side = calc.GetCallPut(option);
        // The sign tells the side: negative for a call, positive for a put. A zero passes in mode
        // 0 alone.
        if (c.CallPutMode == 3 || (c.CallPutMode == 1 && side >= 0) || (c.CallPutMode == 2 && side <= 0)) continue;
        if (c.ValueMode == 1) {
            int32_t moneyness = 0;
            // Zero moneyness is dropped too, so at-the-money options do not count as in the money.
            if (!calc.GetMoneyness(option, moneyness) || moneyness <= 0) continue;
        }
        survivors.push_back(option);
    }
    // Leaving before the map is indexed matters: operator[] would create an empty entry, and
    // BuildCandidates would count that underlying.
    if (survivors.empty()) return;
    std::vector<STKPTR>& list = candidates[underlying];
    list.insert(list.end(), survivors.begin(), survivors.end());
}

int BuildCandidates(const OptionsCalculator& calc, const OptionFilterCriteria& c,
                    const std::vector<std::string>& products, OptionCandidates& candidates) {
    for (const std::string& product : products)
        for (const std::string& expiry : calc.GetSeriesOfProduct(product)) {
            NAMEITEM* underlying = calc.GetSeriesUnderlying(product, expiry);
            if (!underlying) continue;
            SelectCandidates(calc, c, STKPTR(underlying), calc.GetOptionsOfSeries(product, expiry), candidates);
        }
    int total = 0;
    // Two underlyings with 5 and 3 options give 6 + 4 = 10. Entries already in candidates at the
    // call are counted as well, since the map is not cleared.
    for (const auto& [underlying, options] : candidates) total += 1 + int(options.size());
    return total;
}

bool ApplyOptionFilterReply(const std::string& path, int column) {
    // The path is in the program's form, as the info client wrote it.
    const std::string native = VxResolvePath(path.c_str());
    if (native.empty()) return false;
    std::error_code error;
    // symlink_status looks at the link itself rather than its target. A path that does not exist
    // also fails the test below.
    const std::filesystem::file_type type = std::filesystem::symlink_status(native, error).type();
    // A reply is a file the info client wrote: a link or a folder at that path is neither read nor removed.
    if (type != std::filesystem::file_type::regular) {
        // Removing a symbolic link takes away the link and leaves its target; a folder stays where
        // it is.
        if (type == std::filesystem::file_type::symlink) std::filesystem::remove(native, error);
        return false;
    }
    std::string bytes;
    {
        // The inner scope closes the stream before the removal below, because Windows does not
        // delete a file held open like this.
        std::ifstream file(native, std::ios::binary);
        if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Removal comes before the checks, so a reply that is refused does not stay behind.
    std::filesystem::remove(native, error);
    const size_t size = size_t(ReplyRecordSize(column));
    // For volume, 24 bytes are two records, while 20 bytes refuse the whole reply.
    if (size == 0 || bytes.empty() || bytes.size() % size != 0) return false;
    const size_t count = bytes.size() / size;
    std::vector<QuoteRecord*> quotes(count);
    // This loop resolves and checks all records before the next one writes, so a bad record at the
    // end leaves the market table untouched.
    for (size_t i = 0; i < count; ++i) {
        TMarketData* market = GetMarketByCode(At<uint16_t>(bytes, i * size));
        const uint16_t index = At<uint16_t>(bytes, i * size + 2);
        if (!market || !market->quotes || index >= market->instrumentCount) return false;
        quotes[i] = &market->quotes[index];
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * size + 4;
        QuoteRecord& q = *quotes[i];
        switch (column) {
            case kFieldLast:
                q.last = At<int32_t>(bytes, at);
                break;
            case kFieldVolume:
                q.totalVolume = At<double>(bytes, at);
                break;
            case kFieldChange: {
                const int32_t last = At<int32_t>(bytes, at), settlement = At<int32_t>(bytes, at + 4);
                // Here a zero means no value and the known figure is kept, whereas the last-price
                // column above writes what it gets.
                if (last != 0) q.last = last;
                if (settlement != 0) q.prevSettlement = settlement;
                break;
            }
            case kFieldOpenInterest:
                q.openInterest = uint32_t(At<int32_t>(bytes, at));
                break;
        }
    }
    return true;
}

std::vector<STKPTR> FilterAll(const OptionsCalculator& calc, const OptionFilterCriteria& c,
                              const OptionCandidates& candidates) {
    std::vector<STKPTR> results;
    for (const auto& [underlying, options] : candidates) {
        const QuoteRecord* u = QuoteOf(underlying);
        if (!u) continue;
        for (const STKPTR& option : options) {
            const QuoteRecord* o = QuoteOf(option);
            if (!o) continue;
            // The comparison is strict: at ratio 0.5 and an underlying volume of 1000, an option
            // with 500 is dropped and one with 501 stays. Ratio 0 still asks for some volume.
            if (c.VolumeRatio >= -1.0f && double(c.VolumeRatio) * u->totalVolume >= o->totalVolume) continue;
            if (c.OpenInterestRatio >= -1.0f &&
                !(double(o->openInterest) > double(u->openInterest) * double(c.OpenInterestRatio)))
                continue;
            if (c.ValueMode == 2) {
                double rate = 0;
                // An option without a rate is dropped, as is one exactly at the limit. The limit
                // is compared as typed, without the 0.01 the ratios are scaled by.
                if (!calc.GetPremiumRate(option, rate) || rate >= double(c.PremiumLimit)) continue;
            }
            results.push_back(option);
        }
    }
    return results;
}

std::vector<OptionFilterBlock> OptionFilterBlocks() {
    std::vector<OptionFilterBlock> list;
    for (int i = 0; i < BlockCount && i < kMaxBlocks; ++i)
        if (Blocks[i].inUse && Blocks[i].kind == kBlockUser)
            list.push_back({BlockNameText(Blocks[i].name), Blocks[i].blockId});
    return list;
}

int FindOptionFilterBlock(const std::vector<OptionFilterBlock>& list, const std::string& name) {
    for (const OptionFilterBlock& item : list)
        if (EqualsNoCase(item.name, name)) return item.blockId;
    return -1;
}

bool SaveOptionFilterResults(const std::vector<STKPTR>& results, int listedBlockId, const std::string& name,
                             QuoteBoardServices* services) {
    // Tested before anything else, so that an empty result does not create an empty block.
    if (results.empty()) return false;
    int blockId = listedBlockId;
    if (blockId < 0) {
        BlockGroupRecord* group = BlockFindUserGroup();
        // A full group is turned away before BlockAllocate is called, so no block is taken that
        // could not be listed.
        if (!group || group->blockCount >= kMaxBlocks) return false;
        BlockRecord* block = BlockAllocate();
        if (!block) return false;
        CopyBlockName(block->name, name.c_str());
        block->kind = kBlockUser;
        block->memberCount = 0;
        block->inUse = 1;
        block->loaded = 1;
        block->groupId = group->groupId;
        // Position and list slot are both the old count, which the next line then raises.
        block->position = group->blockCount;
        group->blockIds[group->blockCount++] = block->blockId;
        blockId = block->blockId;
        if (services) services->BuildUserBlockMenu();
    }
    // Listed and new blocks meet here. A listed block may have gone since the list was filled, so
    // the id is looked up afresh.
    BlockRecord* block = BlockFindById(int16_t(blockId));
    if (!block || !block->members) return false;
    // A block without members takes its market and variety from the first result; one with members
    // keeps its own.
    if (block->memberCount == 0) {
        block->market = results.front().market;
        block->variety = results.front().variety;
    }
    // Because memberCount grows as members are added, the search also catches a contract that
    // occurs twice in results. The index is cast as it is when stored below, so the two casts must
    // stay alike.
    for (const STKPTR& p : results) {
        bool held = false;
        for (int k = 0; k < block->memberCount && !held; ++k)
            held = block->members[k].market == p.market && block->members[k].index == int16_t(p.index);
        // A full block silently takes no more; the run still reports every result.
        if (held || block->memberCount >= kMaxBlockMembers) continue;
        BLKSTKPTR& m = block->members[block->memberCount];
        // Clears the spare bytes as well, which hold the change flash, so a new member starts
        // without a stamp or change bits.
        memset(&m, 0, sizeof m);
        m.market = p.market;
        m.variety = p.variety;
        m.index = int16_t(p.index);
        m.position = int16_t(block->memberCount);
        ++block->memberCount;
    }
    BlockSaveUserGroup();
    if (services) {
        services->BuildUserBlockMenu();
        services->NotifyViews(ViewCommand::BlocksChanged, STKPTR(uint8_t(0), uint8_t(0), uint16_t(0)), block->blockId,
                              0);
    }
    return true;
}
