// The option filter's run: the stage machine, its requests and progress, the time-out and the outcome.
#include "options/option_filter_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "analytics/options_calculator.h"
#include "controls/gbk_cut.h"
#include "views/quote_fields.h"

namespace {

// Drives the filter as a state machine that moves only when a message arrives: Start empties the
// state, OnSortResult walks through the stages, and SendBatch asks for quotes and leaves the run
// Waiting until the matching reply re-enters OnSortResult. RequestSeq ties it together, since
// raising it turns replies still under way stale. Tick, Fail, Finish and the last stage end the
// run, and Finish turns Status, Done and Results into the message, so it must come after them.
constexpr int kBatchSize = 500;
constexpr int kTimeOutTicks = 1000;

}  // namespace

// RequestSeq is not reset here: it keeps counting across runs, so a late reply to an earlier run
// cannot match a request of this one.
void OptionFilterRun::Start(const OptionFilterCriteria& criteria, const std::vector<std::string>& products) {
    criteria_ = criteria;
    products_ = products;
    Results.clear();
    Candidates.clear();
    Underlyings.clear();
    CandidateTotal = 0;
    Stage = FilterStage::Start;
    Batch = 0;
    Status = FilterStatus::Idle;
    Done = false;
    TimerEnabled = true;
    Progress(0);
}

void OptionFilterRun::Progress(int position) {
    if (position == 1000) Done = true;
    side_.ShowProgress(position);
}

// Nothing can be asked: the run ends at once as a time-out does, rather than waiting for 取消.
void OptionFilterRun::Fail() {
    ++RequestSeq;
    Status = FilterStatus::TimedOut;
    TimerEnabled = false;
    side_.CloseProgress();
}

bool OptionFilterRun::SendBatch(int column, const std::vector<STKPTR>& list) {
    // Batch is the index of the slice to send: a list of 1200 goes out as entries 0-499, 500-999
    // and 1000-1199 for Batch 0, 1 and 2.
    const size_t first = size_t(Batch) * kBatchSize;
    const size_t end = std::min(first + kBatchSize, list.size());
    std::vector<STKMS> entries;
    for (size_t i = first; i < end; ++i) entries.push_back(STKMS(list[i]));
    // The request carries the next number, but RequestSeq takes it only once the send succeeded;
    // OnSortResult compares replies with that value.
    if (!side_.SendQuoteRequest(RequestSeq + 1, column, entries)) {
        Fail();
        return false;
    }
    ++RequestSeq;
    Status = FilterStatus::Waiting;
    WaitTicks = 0;
    return true;
}

// The list is rebuilt for each batch, so Candidates must not change while a stage is asking, or
// the slices would skip or repeat entries.
std::vector<STKPTR> OptionFilterRun::CandidateList() const {
    std::vector<STKPTR> list;
    for (const auto& [underlying, options] : Candidates) {
        list.push_back(underlying);
        list.insert(list.end(), options.begin(), options.end());
    }
    return list;
}

void OptionFilterRun::Read(int column, int reply) {
    Status = FilterStatus::Idle;
    ApplyOptionFilterReply(side_.ReplyPath(reply), column);
}

void OptionFilterRun::OnSortResult(int reply, int request) {
    if (request != RequestSeq) {
        // A stale reply: its file is of no use to anyone.
        std::error_code error;
        const std::string path = side_.ReplyPath(reply);
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(path, error);
        return;
    }
    if (Status == FilterStatus::TimedOut) return;
    // True for a reply to a request, false for the first message. The stage that reads the reply
    // clears it, so a later stage reached in the same call does not read the file again.
    bool answered = Status == FilterStatus::Waiting;
    const bool levels = criteria_.AtmLevels >= 0;
    // The stages are separate ifs, not an else chain: one with nothing to ask falls through to the
    // next within the same call.
    if (Stage == FilterStage::Start) {
        Progress(0);
        Stage = FilterStage::UnderlyingPrices;
        Batch = 0;
        if (levels || criteria_.ValueMode == 1) {
            for (const std::string& product : products_)
                for (const std::string& expiry : calc_.GetSeriesOfProduct(product))
                    if (NAMEITEM* item = calc_.GetSeriesUnderlying(product, expiry)) {
                        const STKPTR underlying(item);
                        if (Underlyings.empty() || Underlyings.back() != underlying) Underlyings.push_back(underlying);
                    }
            // No underlying to ask about: the run goes on at once and finds nothing.
            if (!Underlyings.empty()) {
                SendBatch(kFieldChange, Underlyings);
                return;
            }
        }
    }
    if (Stage == FilterStage::UnderlyingPrices) {
        if (answered) {
            answered = false;
            Read(kFieldChange, reply);
            ++Batch;
            // For 1200 underlyings Batches gives 3 and the bar shows 83, 166 and 250. For exactly
            // 500 it gives 2, so the only batch shows 125 and the stage's closing Progress(250)
            // fills the gap.
            Progress(Batch * 250 / Batches(Underlyings.size()));
            if (size_t(Batch) * kBatchSize < Underlyings.size()) {
                SendBatch(kFieldChange, Underlyings);
                return;
            }
        }
        Progress(250);
        CandidateTotal = BuildCandidates(calc_, criteria_, products_, Candidates);
        Stage = FilterStage::OptionPrices;
        Batch = 0;
        if (criteria_.ValueMode == 2 && CandidateTotal > 0) {
            SendBatch(kFieldChange, CandidateList());
            return;
        }
    }
    // The three candidate stages: the column each asks, the progress it ends at and whether it asks at all.
    struct Step {
        FilterStage stage;
        int column, end;
        FilterStage next;
        bool nextAsks;
        int nextColumn;
    };
    // Each row reads replies with its own column and then asks with nextColumn, so nextColumn must
    // equal the column the following stage reads with. A ratio below -1 skips that request.
    const Step steps[] = {
        {FilterStage::OptionPrices, kFieldChange, 500, FilterStage::Volumes, criteria_.VolumeRatio >= -1.0f,
         kFieldVolume},
        {FilterStage::Volumes, kFieldVolume, 750, FilterStage::OpenInterest, criteria_.OpenInterestRatio >= -1.0f,
         kFieldOpenInterest},
    };
    for (const Step& s : steps) {
        if (Stage != s.stage) continue;
        if (s.stage == FilterStage::Volumes) Progress(600);
        if (answered) {
            answered = false;
            Read(s.column, reply);
            ++Batch;
            Progress(Batch * s.end / Batches(size_t(CandidateTotal)));
            if (Batch * kBatchSize < CandidateTotal) {
                SendBatch(s.column, CandidateList());
                return;
            }
        }
        Progress(s.end);
        Stage = s.next;
        Batch = 0;
        if (s.nextAsks && CandidateTotal > 0) {
            SendBatch(s.nextColumn, CandidateList());
            return;
        }
    }
    if (Stage == FilterStage::OpenInterest) {
        if (answered) {
            Read(kFieldOpenInterest, reply);
            ++Batch;
            Progress(Batch * 1000 / Batches(size_t(CandidateTotal)));
            if (Batch * kBatchSize < CandidateTotal) {
                SendBatch(kFieldOpenInterest, CandidateList());
                return;
            }
        }
        Results = FilterAll(calc_, criteria_, Candidates);
        // A failed store still reaches position 1000 and sets Done; only the NotStored status lets
        // Finish tell it from a success.
        if (!side_.StoreResults(Results)) Status = FilterStatus::NotStored;
        Progress(1000);
        TimerEnabled = false;
        // Closing comes last, when Results, Status and Done already hold what Finish reads.
        side_.CloseProgress();
    }
}

void OptionFilterRun::Tick() {
    if (Status != FilterStatus::Waiting) return;
    if (++WaitTicks < kTimeOutTicks) return;
    // The raised number makes a reply that comes after the time-out stale, so OnSortResult deletes
    // its file instead of reading it.
    ++RequestSeq;
    Status = FilterStatus::TimedOut;
    TimerEnabled = false;
    side_.CloseProgress();
}

std::string OptionFilterRun::Finish(const std::string& name) {
    // "存储到%s板块" names the block; one whose own name ends in 板块 (我的板块) is not named 我的板块板块.
    const std::string suffix = "板块";
    // A name that is no longer than the suffix gives stem 0 and is kept whole. CutLength must
    // confirm that the cut falls between characters, because in GBK matching bytes can begin in
    // the middle of a double-byte character.
    const size_t stem = name.size() > suffix.size() ? name.size() - suffix.size() : 0;
    const bool named = stem > 0 && name.compare(stem, suffix.size(), suffix) == 0 &&
                       gbk::CutLength(name.c_str(), name.size(), stem) == stem;
    const std::string blockName = named ? name.substr(0, stem) : name;
    ++RequestSeq;
    std::string message;
    char text[160];
    // The time-out is tested first, and an empty result before a failed store. A run that neither
    // timed out nor reached the end was cancelled and leaves the message empty.
    if (Status == FilterStatus::TimedOut) {
        message = "行情数据请求失败，筛选失败";
    } else if (Done) {
        if (Results.empty()) {
            message = "筛选到的期权个数为0！";
        } else if (Status == FilterStatus::NotStored) {
            snprintf(text, sizeof text, "筛选到%d个期权品种\r\n添加到%s板块失败！", int(Results.size()),
                     blockName.c_str());
            message = text;
        } else {
            snprintf(text, sizeof text, "筛选到%d个期权品种\r\n并成功存储到%s板块", int(Results.size()),
                     blockName.c_str());
            message = text;
        }
    }
    Status = FilterStatus::Idle;
    return message;
}
