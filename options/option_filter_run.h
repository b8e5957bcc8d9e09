// The option filter's run apart from its form: the stages that fetch fresh quotes in requests of 500 entries between
// the two passes, the progress they show, the reply time-out counted in timer ticks, and the outcome's message.
#pragma once

#include <string>
#include <vector>

#include "marketdata/stkptr.h"
#include "options/option_filter.h"

class OptionsCalculator;

enum class FilterStage { Start, UnderlyingPrices, OptionPrices, Volumes, OpenInterest };
enum class FilterStatus { Idle, Waiting, TimedOut, NotStored };

// What the run asks of its dialog: the info client's quote requests and their reply files, the progress dialog and
// the result block.
class OptionFilterRunSide {
  public:
    virtual ~OptionFilterRunSide() = default;
    // A quote request (number, column, entries); false when it could not be sent (no info client, no memory).
    virtual bool SendQuoteRequest(int request, int column, const std::vector<STKMS>& entries) = 0;
    // The reply file of a reply number.
    virtual std::string ReplyPath(int reply) = 0;
    virtual void ShowProgress(int position) = 0;
    // Stores the results in the block; false when that failed.
    virtual bool StoreResults(const std::vector<STKPTR>& results) = 0;
    // Closes the progress dialog (the run is over, done or not).
    virtual void CloseProgress() = 0;
};

class OptionFilterRun {
  public:
    OptionFilterRun(const OptionsCalculator& calc, OptionFilterRunSide& side) : calc_(calc), side_(side) {}

    // A new run over the ticked products: everything emptied; the caller then posts the first message with
    // RequestSeq as both its reply and request number.
    void Start(const OptionFilterCriteria& criteria, const std::vector<std::string>& products);
    // A reply message (or the first one): stale request numbers are dropped and their reply files deleted.
    void OnSortResult(int reply, int request);
    // The 10 ms timer: a request unanswered for 1000 ticks ends the run.
    void Tick();
    // The progress dialog's modal loop returned: later replies are stale. The message to show, "" for none (a
    // cancelled run).
    std::string Finish(const std::string& blockName);

    int RequestSeq = 0;
    int WaitTicks = 0;
    int Batch = 0;
    FilterStage Stage = FilterStage::Start;
    FilterStatus Status = FilterStatus::Idle;
    bool TimerEnabled = false;
    bool Done = false;  // the progress reached its end
    std::vector<STKPTR> Underlyings;
    OptionCandidates Candidates;
    int CandidateTotal = 0;
    std::vector<STKPTR> Results;

  private:
    bool SendBatch(int column, const std::vector<STKPTR>& list);
    std::vector<STKPTR> CandidateList() const;
    void Read(int column, int reply);
    void Progress(int position);
    void Fail();
    static int Batches(size_t length) { return int(length / 500 + 1); }

    const OptionsCalculator& calc_;
    OptionFilterRunSide& side_;
    OptionFilterCriteria criteria_;
    std::vector<std::string> products_;
};
