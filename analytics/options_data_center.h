// The option contract index (data center type 1): every index and futures option of the market table whose
// underlying can be found, with its record, grouped by underlying, by product and by series, and the parsed
// option lists of the markets whose futures carry options.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_data.h"
#include "marketdata/stkptr.h"

namespace UtilitySpace {
class OptionsXMLParser;
}

class OptionsCalculator;

// Contract keys are STKPTR::ToInt read as a signed number, so instrument positions from 32768 up sort first, and
// two references are one key only when all four bytes agree.
using ContractKey = int32_t;
ContractKey KeyOf(const STKPTR& p);
// The reference of a key, bytes as stored (not re-validated).
STKPTR StkPtrOfKey(ContractKey key);

class OptionsDataCenter : public CommonDataCenter {
  public:
    OptionsDataCenter() = default;
    ~OptionsDataCenter() override;

    // Clears the index and rebuilds it from the market table, the option lists and the codes. With a window, posts
    // WM_DATACENTER_INIT 1 first.
    int Init(HWND window) override;
    void ClearIndex();
    void BuildIndex();
    void LoadOptionLists();
    int DeriveOptionAttributes();

    // Lookups by kind, product and series.
    std::vector<std::string> GetProductsOfKind(int32_t kind) const;
    std::vector<std::string> GetProducts() const;
    std::vector<std::string> GetSeriesOfProduct(const std::string& product) const;
    std::vector<STKPTR> GetOptionsOfSeriesKey(const std::string& seriesKey) const;
    std::vector<STKPTR> GetOptionsOfSeries(const std::string& product, const std::string& seriesLabel) const;
    NAMEITEM* GetSeriesUnderlyingByKey(const std::string& seriesKey) const;
    NAMEITEM* GetSeriesUnderlying(const std::string& product, const std::string& seriesLabel) const;
    std::string GetSeriesOfOption(const STKPTR& option) const;

    // Lookups by contract.
    std::vector<STKPTR> GetUnderlyings() const;
    std::vector<STKPTR> GetOptionsOfUnderlying(const STKPTR& underlying) const;
    NAMEITEM* GetUnderlyingNameItem(const STKPTR& option) const;
    OptionsData* FindOptionsData(const STKPTR& contract);
    const OptionsData* FindOptionsData(const STKPTR& contract) const;
    bool IsOption(const STKPTR& contract) const;
    bool IsUnderlying(const STKPTR& contract) const;
    UtilitySpace::OptionsXMLParser* GetXMLParser(const STKPTR& contract) const;

    // Updates; a contract without a record is left alone.
    void SetOptionsField(const STKPTR& contract, const void* source, int offset, int length);
    void SetExpiryDate(const STKPTR& contract, const PackedDateTime* date);

    // The product, "|" and the series label.
    static std::string SeriesKey(const std::string& product, const std::string& seriesLabel);

  private:
    void IndexIndexOption(OptionsCalculator* calculator, const STKPTR& option, std::set<ContractKey>& seen);
    void IndexFuturesOption(OptionsCalculator* calculator, const STKPTR& option, std::set<ContractKey>& seen);
    void AddFuturesSeries(ContractKey underlying);
    void DeriveFuturesOption(OptionsCalculator* calculator, ContractKey option, OptionsData& record);
    void DeriveIndexOption(OptionsCalculator* calculator, ContractKey option, OptionsData& record);

    std::map<int32_t, std::set<std::string>> productsByKind_;
    std::map<ContractKey, ContractKey> underlyingByOption_;
    std::map<ContractKey, std::set<ContractKey>> optionsByUnderlying_;
    std::map<std::string, std::set<std::string>> seriesByProduct_;
    std::map<std::string, std::set<ContractKey>> optionsBySeries_;
    std::map<ContractKey, OptionsData> records_;
    std::map<std::string, UtilitySpace::OptionsXMLParser*> parsers_;
};
