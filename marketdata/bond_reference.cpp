// Bond reference data from the cfg folder into the market objects' bond arrays. Records of markets or codes that
// are not loaded are skipped; a missing file leaves the arrays zeroed, which readers take as "no bond data".
#include "marketdata/bond_reference.h"

#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/efile.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/contract_expiry.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/systime.h"

namespace {

char flexibilityCodes[4][21];

struct Instrument {
    TMarketData* market = nullptr;
    int index = -1;
};

// The loaded instrument a bond file names; none when its market or code is not loaded. The code field is cut at
// its own size, so a file whose code runs on unterminated is read no further than the field.
Instrument FindBondInstrument(int16_t marketId, char (&code)[21]) {
    code[20] = '\0';
    uint8_t position = FindMarketByCode(marketId);
    if (position == 255) return {};
    NAMEITEM* item = FindInstrument(code, position);
    if (!item) return {};
    TMarketData* m = GetMarket(position);
    return {m, static_cast<int>(item - m->nameTable)};
}

}  // namespace

void LoadFlexibilityCodes() {
    static const char* const kKeys[4][2] = {
        {"TF03", "040203"}, {"TF06", "040206"}, {"TF09", "040209"}, {"TF12", "040212"}};
    for (int i = 0; i < 4; ++i) {
        std::string code = ConfigureMgr::Instance()->GetString(CFG_SETTING, "Flexibility", kKeys[i][0], kKeys[i][1]);
        ConfigureMgr::Instance()->CopyToBuffer(flexibilityCodes[i], sizeof flexibilityCodes[i], code);
    }
}

const char* GetFlexibilityCode(int position) {
    return position >= 0 && position < 4 ? flexibilityCodes[position] : nullptr;
}

void LoadBondsInfo() {
    int32_t h = EFileOpen("..\\cfg\\BondsInfo.dat", "rb", 0);
    if (h <= 0) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    BondInfoRecord record;
    for (;;) {
        memset(&record, 0, sizeof record);
        if (EFileRead(h, &record, kBondInfoFileRecordSize, 1) != kBondInfoFileRecordSize) break;
        Instrument found = FindBondInstrument(record.marketId, record.code);
        if (!found.market || !found.market->bondInfo) continue;
        BondInfoRecord& bond = found.market->bondInfo[found.index];
        memcpy(&bond, &record, kBondInfoFileRecordSize);
        ComputeBondDerivedFields(bond, now, true);
    }
    EFileClose(h);
    for (int i = 0; i < 4; ++i) MakeNotionalBond(2300, GetFlexibilityCode(i), now);
}

void MakeNotionalBond(int marketId, const char* code, const SYSTEMTIME& date) {
    uint8_t position = FindMarketByCode(marketId);
    if (position == 255 || !code) return;
    TMarketData* m = GetMarket(position);
    if (!m->extraCodes || !m->bondInfo) return;
    NAMEITEM* item = FindInstrument(code, position);
    if (!item) return;
    int index = static_cast<int>(item - m->nameTable);

    PackedDateTime expiry;
    GetContractExpiryDate(expiry, static_cast<uint16_t>(marketId), m->extraCodes[index], false);
    BondInfoRecord& bond = m->bondInfo[index];
    memset(&bond, 0, sizeof bond);
    bond.marketId = static_cast<int16_t>(marketId);
    strncpy(bond.code, code, sizeof bond.code - 1);
    bond.maturityDate =
        expiry.Value() ? static_cast<int32_t>(expiry.year * 10000 + expiry.month * 100 + expiry.day) : 0;
    bond.term = 5.0f;
    bond.faceValue = 100.0f;
    bond.couponRate = 3.0f;
    bond.paymentKind = kBondPeriodic;
    bond.couponsPerYear = 1;
    ComputeBondDerivedFields(bond, date, false);
    // A notional bond has no maturity of its own; its days to maturity count the contract's last day in.
    bond.maturityDate = 0;
    bond.daysToMaturity += 1;
}

void LoadBondValues() {
    int32_t h = EFileOpen("..\\cfg\\BondValue.dat", "rb", 0);
    if (h <= 0) return;
    BondValueRecord record;
    while (EFileRead(h, &record, sizeof record, 1) == sizeof record) {
        Instrument found = FindBondInstrument(record.marketId, record.code);
        if (found.market && found.market->bondValues) found.market->bondValues[found.index] = record;
    }
    EFileClose(h);
}
