// The view attributes (VIEW_ATTR_15) and the cell data (MVCDATA_16) of a page cell, their page-file forms, the
// defaults of a new view by kind and the block names and contract texts that let a saved page outlive new block
// ids and instrument indexes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/stkptr.h"

enum class ViewKind : uint16_t {
    Blank = 0,
    Trend = 0x1001,
    KLine = 0x1002,
    RankBoard = 0x2000,
    QuoteBoard = 0x2001,
    News = 0x2003,
    F10Text = 0x2004,
    ExchangeInfo = 0x2005,
    OptionTBoard = 0x2006,
};

// A contract reference as records store it: the bytes of an STKPTR without its checks, so the records stay
// plain and can be copied byte for byte.
#pragma pack(push, 1)
struct ContractRef {
    uint8_t market;
    uint8_t variety;
    uint16_t index;

    STKPTR Get() const { return STKPTR(market, variety, index); }
    // Through STKPTR assignment, which re-derives the variety byte.
    void Set(const STKPTR& p);
    // market 255, variety 255, index 0xFFFF: ends a list of contracts.
    void SetNone() { market = 255, variety = 255, index = 0xFFFF; }
    bool EndsList() const { return market == 255 || variety == 255 || index == 0xFFFF; }
};
#pragma pack(pop)
static_assert(sizeof(ContractRef) == 4);

constexpr int kMaxColumns = 128;
constexpr int kMaxTabBlocks = 64;
constexpr int kMaxGraphs = 6;
constexpr int kMaxOverlays = 8;
constexpr int kNameSize = 16;
constexpr int kContractTextSize = 32;
constexpr int kUrlSize = 128;

// Display-property bits: the one the view factory sets per view.
constexpr uint32_t kPropertyFromBoard = 0x8000;

#pragma pack(push, 1)
struct VIEW_ATTR_15 {
    ViewKind kind;
    ContractRef contract;
    uint8_t padding1[2];
    int32_t columnCount;
    int32_t fixedColumns;
    int32_t sortColumn;
    uint8_t columnIds[kMaxColumns];
    int32_t blockCount;
    int32_t blockShown;
    uint16_t blockIds[kMaxTabBlocks];  // charts and F10 keep their step list in bytes 120..127 (a 32-bit id, index)
    int32_t graphCount;
    char graphNames[kMaxGraphs][kNameSize];
    uint8_t period;
    uint8_t padding2[3];
    int32_t modeBits;
    int32_t fontZoom;
    int32_t firstRow;  // quote board: first visible row (-1 none); candlestick chart: N of the N-periods
    uint8_t detailItems[128];
    uint32_t property;
    char url[kUrlSize];

    // Zero, the display-property bits and the web URL from the settings.
    VIEW_ATTR_15();
    void LoadProperty();
    void SaveProperty() const;

    // The step list of a chart or F10 view, kept in the last 8 bytes of the block ids: the list's 32-bit id (0 for
    // none; never an address, since the record goes to files) and the position of the current contract in it.
    uint32_t StepListId() const;
    int32_t StepIndex() const;
    void SetStepList(uint32_t id, int32_t index);
};
#pragma pack(pop)
static_assert(sizeof(VIEW_ATTR_15) == 660);

#pragma pack(push, 1)
struct VIEW_ATTR_FILE_VERSION_15 {
    VIEW_ATTR_15 attr;
    char blockNames[kMaxTabBlocks][kNameSize];
    char contractText[kContractTextSize];

    // Builds the record from the attributes; returns the length of the contract text.
    static int FromAttr(VIEW_ATTR_FILE_VERSION_15& record, const VIEW_ATTR_15& attr);
};
#pragma pack(pop)
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_15) == 1716);

#pragma pack(push, 1)
struct RefLineRecord {
    uint32_t attribute;
    uint8_t reserved[4];
    uint8_t value[8];  // a double; all ones ends a group
};
#pragma pack(pop)
static_assert(sizeof(RefLineRecord) == 16);

constexpr int kRefLines = 16;
constexpr int kParamBlockSize = 128;

#pragma pack(push, 1)
struct MVCDATA_15 {
    int32_t blockCount;
    int32_t blockShown;
    uint16_t blockIds[kMaxTabBlocks];
    int32_t columnCount;
    int32_t fixedColumns;
    int32_t sortColumn;
    uint8_t columnIds[kMaxColumns];
    int32_t trendPanes;
    int32_t graphCount;
    char graphNames[kMaxGraphs][kNameSize];
    char overlayNames[kMaxOverlays][kNameSize];
    ContractRef overlayContracts[kMaxOverlays];
    uint32_t firstOverlayParam;
    RefLineRecord refLines[kMaxGraphs][kRefLines];
    uint8_t graphParams[kMaxGraphs][kParamBlockSize];
    uint8_t overlayParams[kMaxOverlays][kParamBlockSize];
    uint8_t firstOverlayFlag;
    uint8_t firstOverlayOption;
    uint8_t linked;
    uint8_t infoVisible;
    float paneShares[5];
    char overlayTexts[kMaxOverlays][kContractTextSize];
    uint32_t property;
    uint32_t reserved;

    // Zero, the empty overlay list, the ends of the reference-line groups and of the parameter blocks, and the
    // display-property bits from the settings.
    MVCDATA_15();
};
#pragma pack(pop)
static_assert(sizeof(MVCDATA_15) == 4160);

#pragma pack(push, 1)
struct MVCDATA_16 : MVCDATA_15 {
    char blockNames[kMaxTabBlocks][kNameSize];

    MVCDATA_16();
    void StoreBlockNames();
    void ResolveBlockNames();
    void StoreOverlayTexts();
    void ResolveOverlayTexts();
};
#pragma pack(pop)
static_assert(sizeof(MVCDATA_16) == 5184);

// Fills the attributes with the defaults of the kind; 1 for the kinds that have defaults, 0 for any other.
int InitViewAttr(ViewKind kind, VIEW_ATTR_15& attr);
// Lifts a page-file record to attributes: block list from the names, contract from its text.
void ReadAttrFileRecord15(VIEW_ATTR_15& attr, const VIEW_ATTR_FILE_VERSION_15& record);

// Shared by the old record versions: "market-folder code" of a contract (empty when it names no instrument), its
// resolution back to a contract, and a block list rebuilt from stored names (one block, id 0, when none is known).
int ContractText(const STKPTR& contract, char (&text)[kContractTextSize]);
bool ResolveContractText(const char* text, size_t size, STKPTR& out);
template <typename Id>
void BlockListFromNames(const char (*names)[kNameSize], int storedCount, int capacity, int32_t& count, Id* ids);
// Every count clamped to its array, the zoom to 1..10, every name and text terminated.
void ClampViewAttr(VIEW_ATTR_15& attr);
void ClampCellData(MVCDATA_16& data);
// The display-property bits and the web URL as the settings hold them.
uint32_t SettingsProperty();
void SettingsWebUrl(char (&url)[kUrlSize]);
