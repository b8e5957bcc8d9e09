// The info server's ranked columns.
#include "views/ranking_columns.h"

namespace {

// Describes, for each column that can be ranked, how long one reply record is and which reading
// turns it into a row value. FindRankingColumn searches this constant table and RankingRecordSize
// builds on it, so a column missing here counts as unranked in both. Sizes include the 4-byte
// contract id: a record of 8 leaves 4 bytes of data, and the amplitude's 16 leaves 12. A size must
// match what the server sends, or records after the first would be read from the wrong place.
constexpr RankingColumn kRankingColumns[] = {
    {kFieldPrevSettlement, 8, RankingReading::Price},
    {kFieldOpen, 8, RankingReading::Price},
    {kFieldHigh, 8, RankingReading::Price},
    {kFieldLow, 8, RankingReading::Price},
    {kFieldLast, 8, RankingReading::Price},
    {kFieldBid, 8, RankingReading::Price},
    {kFieldAsk, 8, RankingReading::Price},
    {kFieldSettlement, 8, RankingReading::Price},
    {kFieldPrevClose, 8, RankingReading::Price},
    {kFieldAveragePrice, 8, RankingReading::Price},
    {kFieldLastWithTax, 8, RankingReading::TaxedPrice},
    {kFieldAverageWithTax, 8, RankingReading::TaxedPrice},
    {kFieldOpenInterest, 8, RankingReading::Whole},
    {kFieldPrevOpenInterest, 8, RankingReading::Whole},
    {kFieldAmount, 12, RankingReading::Amount},
    {kFieldVolume, 12, RankingReading::Volume},
    {kFieldCurrentVolume, 12, RankingReading::Volume},
    {kFieldBidVolume, 12, RankingReading::Volume},
    {kFieldAskVolume, 12, RankingReading::Volume},
    {kFieldHistoricalVolatility, 12, RankingReading::OptionFigure},
    {kFieldImpliedVolatility, 12, RankingReading::OptionFigure},
    {kFieldMoneyness, 12, RankingReading::OptionFigure},
    {kFieldChange, 12, RankingReading::Change},
    {kFieldChangePercent, 12, RankingReading::ChangePercent},
    {kFieldRelativeStrength, 12, RankingReading::RelativeStrength},
    {kFieldFastChange, 12, RankingReading::FastChange},
    {kFieldInterestChange, 12, RankingReading::InterestChange},
    {kFieldYield, 12, RankingReading::BondPrice},
    {kFieldDirtyPrice, 12, RankingReading::BondPrice},
    {kFieldBasisPoints, 12, RankingReading::BondPrice},
    {kFieldNetBasis03, 12, RankingReading::TreasuryFigure},
    {kFieldNetBasis06, 12, RankingReading::TreasuryFigure},
    {kFieldNetBasis09, 12, RankingReading::TreasuryFigure},
    {kFieldNetBasis12, 12, RankingReading::TreasuryFigure},
    {kFieldCarryYield03, 12, RankingReading::TreasuryFigure},
    {kFieldCarryYield06, 12, RankingReading::TreasuryFigure},
    {kFieldCarryYield09, 12, RankingReading::TreasuryFigure},
    {kFieldCarryYield12, 12, RankingReading::TreasuryFigure},
    {kFieldTimeValue, 12, RankingReading::OptionCalculation},
    {kFieldLeverage, 12, RankingReading::OptionCalculation},
    {kFieldPremium, 12, RankingReading::OptionCalculation},
    {kFieldAmplitude, 16, RankingReading::Amplitude},
    {kFieldVolumeRatio, 20, RankingReading::VolumeRatio},
    {kFieldOrderRatio, 20, RankingReading::OrderRatio},
    {kFieldEffectiveLeverage, 20, RankingReading::OptionCalculation},
};

}  // namespace

// A plain scan that stops at the first match, so each id should appear once. The entry returned
// lives as long as the program and must not be freed.
const RankingColumn* FindRankingColumn(int column) {
    for (const RankingColumn& entry : kRankingColumns)
        if (entry.id == column) return &entry;
    return nullptr;
}

// Test for 0 before dividing a reply's length by this size, as an unranked column would otherwise
// divide by zero.
int RankingRecordSize(int column) {
    const RankingColumn* entry = FindRankingColumn(column);
    return entry ? entry->recordSize : 0;
}
