// The tradable-contract list: the contracts the account may trade, as the contracts reply (event 8) brings them,
// each with the account's per-contract defaults, collected in Contract.dat and loaded at the list's end into
// the tradable-contract table, sorted by the quote contract.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/earray.h"
#include "trading/trade_records.h"
#include "trading/trade_stores.h"
#include "win32/wintypes.h"

// What the list's end asks of the rest of the trading area.
class ContractListSteps {
  public:
    virtual ~ContractListSteps() = default;
    // The rule of login failures: the session closed, the text shown.
    virtual void CloseSession(const char* text) = 0;
    virtual void ShowProgress(const char* text) = 0;
    // The contract boxes, shortcuts and groups are done: the login goes on.
    virtual void Loaded() = 0;
    virtual void LoadAutoStopDefaults() = 0;
};

// What a rebuild asks of the automatic orders, in the order it asks.
class ContractRebuildSteps {
  public:
    virtual ~ContractRebuildSteps() = default;
    virtual void LoadAutoStopDefaults() = 0;
    // Each condition order's quote contract by FuturesQuoteContract.
    virtual void RemapConditionOrders() = 0;
};

class ContractList {
  public:
    ContractList() = default;
    ~ContractList();
    ContractList(const ContractList&) = delete;
    ContractList& operator=(const ContractList&) = delete;

    // One event 8 for the account (investor id): a record, a failure (status non-zero, text or null), or the end
    // (status 0, null record). The end loads the table (the tradable contracts, sorted by quote contract) and the
    // product groups. The record is not handed back here.
    void OnEvent(unsigned status, const CVexaInstrumentField* record, const char* failureText, const char* investor,
                 EArray<CContractInfo>& table, EArray<ContractNameList>& groups, ContractListSteps& steps);

    // The quote server renewed a market's code table: for a futures market, with an investor logged in, the table
    // is built again from the kept records with the account's defaults read again, sorted, its boxes, shortcuts and
    // product groups renewed, and every position (and, through the steps, condition order) mapped again; a code no
    // longer mapped gets no quote contract. False when nothing changed; a rebuild without memory keeps the old table.
    bool Rebuild(int market, const char* investor, TradeStores& stores, ContractRebuildSteps& steps);

    const std::vector<CVexaInstrumentField>& Loading() const { return loading_; }
    const std::vector<CVexaInstrumentField>& Kept() const { return kept_; }
    // The codes the contract boxes of the quick order panel and the quick-deal strip list, in table order.
    const std::vector<std::string>& BoxCodes() const { return boxCodes_; }

    static std::string TempPath(const char* investor);

  private:
    void Fail(const std::string& path, const char* text, ContractListSteps& steps);
    void CloseFile();
    void ReadSettings(const std::string& file);
    CContractInfo MakeContract(const CVexaInstrumentField& record, const char* code, uint32_t stkptr) const;
    void FillBoxesAndGroups(const EArray<CContractInfo>& table, EArray<ContractNameList>& groups);
    // The account's settings, a section each.
    enum Section { kDefVol, kDefCloseVol, kDefaultHeage, kAutoBuyStop, kAutoSellStop, kSections };
    // The section's value for a lower-cased key, null when it has none.
    const std::string* Setting(Section section, const std::string& lowerKey) const;

    HANDLE file_ = INVALID_HANDLE_VALUE;  // open between the first contract and the list's end
    bool writeFailed_ = false;
    int count_ = 0;
    std::vector<CVexaInstrumentField> loading_, kept_;
    std::vector<std::string> boxCodes_;
    std::map<std::string, std::string> settings_[kSections];
    bool twice_ = false;  // SelectContractTwice, read with the settings
};
