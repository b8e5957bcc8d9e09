// The view attribute and cell data records of older page-file versions, each step that lifts one of them a
// version higher, and the whole chains from a record image of a given file version to VIEW_ATTR_15 and MVCDATA_16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "views/view_attr.h"

#pragma pack(push, 1)
// The first 20 bytes of every attribute record.
struct ViewAttrCommon {
    ViewKind kind;
    ContractRef contract;
    uint8_t padding[2];
    int32_t columnCount;
    int32_t fixedColumns;
    int32_t sortColumn;
};

struct VIEW_ATTR_5 {
    ViewAttrCommon common;
    uint8_t columnIds[64];
    int32_t blockCount;
    int32_t blockShown;
    uint32_t blockIds[16];
    uint8_t reserved[4];
    int32_t graphCount;
    char graphNames[kMaxGraphs][kNameSize];
    uint8_t period;
    uint8_t padding[3];
    int32_t modeBits;
};

struct VIEW_ATTR_10 : VIEW_ATTR_5 {
    int32_t fontZoom;
    int32_t firstRow;
};

struct VIEW_ATTR_11 {
    ViewAttrCommon common;
    uint8_t columnIds[64];
    int32_t blockCount;
    int32_t blockShown;
    uint16_t blockIds[kMaxTabBlocks];
    uint8_t reserved[4];
    int32_t graphCount;
    char graphNames[kMaxGraphs][kNameSize];
    uint8_t period;
    uint8_t padding[3];
    int32_t modeBits;
    int32_t fontZoom;
    int32_t firstRow;
};

struct VIEW_ATTR_12 : VIEW_ATTR_11 {
    uint8_t detailItems[32];
    uint32_t property;
};

struct VIEW_ATTR_13 : VIEW_ATTR_12 {
    char url[kUrlSize];
};

struct VIEW_ATTR_14 : VIEW_ATTR_13 {
    uint8_t detailItems64[64];
};

struct VIEW_ATTR_FILE_VERSION_7 {
    VIEW_ATTR_5 attr;
    char blockNames[16][kNameSize];
};

struct VIEW_ATTR_FILE_VERSION_8 {
    VIEW_ATTR_10 attr;
    char blockNames[16][kNameSize];
};

struct VIEW_ATTR_FILE_VERSION_10 : VIEW_ATTR_FILE_VERSION_8 {
    char contractText[kContractTextSize];
};

struct VIEW_ATTR_FILE_VERSION_11 {
    VIEW_ATTR_11 attr;
    char blockNames[kMaxTabBlocks][kNameSize];
    char contractText[kContractTextSize];
};

struct VIEW_ATTR_FILE_VERSION_12 {
    VIEW_ATTR_12 attr;
    char blockNames[kMaxTabBlocks][kNameSize];
    char contractText[kContractTextSize];
};

struct VIEW_ATTR_FILE_VERSION_13 {
    VIEW_ATTR_13 attr;
    char blockNames[kMaxTabBlocks][kNameSize];
    char contractText[kContractTextSize];
};

struct VIEW_ATTR_FILE_VERSION_14 {
    VIEW_ATTR_14 unused;
    VIEW_ATTR_FILE_VERSION_13 record;
};

// The candlestick part shared by the cell data of versions 05 to 10 (at 148) and 11 and later (at 212).
struct ChartCellPart {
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
};

struct MVCDATA_5 {
    int32_t blockCount;
    int32_t blockShown;
    uint32_t blockIds[16];
    int32_t columnCount;
    int32_t fixedColumns;
    int32_t sortColumn;
    uint8_t columnIds[64];
    ChartCellPart chart;
    uint8_t reserved[4];
};

struct MVCDATA_7 : MVCDATA_5 {
    float paneShares[5];
    uint8_t reserved7[4];
};

struct MVCDATA_8 : MVCDATA_5 {
    float paneShares[5];
    uint8_t reserved8[12];
};

struct MVCDATA_10 : MVCDATA_8 {
    char overlayTexts[kMaxOverlays][kContractTextSize];
};

struct MVCDATA_11 {
    int32_t blockCount;
    int32_t blockShown;
    uint16_t blockIds[kMaxTabBlocks];
    int32_t columnCount;
    int32_t fixedColumns;
    int32_t sortColumn;
    uint8_t columnIds[64];
    ChartCellPart chart;
    float paneShares[5];
    char overlayTexts[kMaxOverlays][kContractTextSize];
};

struct MVCDATA_12 : MVCDATA_11 {
    uint8_t reserved[32];
    uint32_t property;
    uint8_t reserved2[4];
};
#pragma pack(pop)

static_assert(sizeof(ViewAttrCommon) == 20);
static_assert(sizeof(VIEW_ATTR_5) == 268);
static_assert(sizeof(VIEW_ATTR_10) == 276);
static_assert(sizeof(VIEW_ATTR_11) == 340);
static_assert(sizeof(VIEW_ATTR_12) == 376);
static_assert(sizeof(VIEW_ATTR_13) == 504);
static_assert(sizeof(VIEW_ATTR_14) == 568);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_7) == 524);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_8) == 532);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_10) == 564);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_11) == 1396);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_12) == 1432);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_13) == 1560);
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_14) == 2128);
static_assert(sizeof(ChartCellPart) == 3600);
static_assert(sizeof(MVCDATA_5) == 3752);
static_assert(sizeof(MVCDATA_7) == 3776);
static_assert(sizeof(MVCDATA_8) == 3784);
static_assert(sizeof(MVCDATA_10) == 4040);
static_assert(sizeof(MVCDATA_11) == 4088);
static_assert(sizeof(MVCDATA_12) == 4128);

// Defaults that a step starts from.
void InitViewAttr12(VIEW_ATTR_12& a);
void InitViewAttr14(VIEW_ATTR_14& a);
void InitCellData5(MVCDATA_5& d);
void InitCellData11(MVCDATA_11& d);

// Attribute steps (target, source).
void ConvertAttr(VIEW_ATTR_5& t, const VIEW_ATTR_FILE_VERSION_7& s);
void ConvertAttr(VIEW_ATTR_10& t, const VIEW_ATTR_5& s);
void ConvertAttr(VIEW_ATTR_10& t, const VIEW_ATTR_FILE_VERSION_8& s);
void ConvertAttr(VIEW_ATTR_10& t, const VIEW_ATTR_FILE_VERSION_10& s);
void ConvertAttr(VIEW_ATTR_11& t, const VIEW_ATTR_10& s);
void ConvertAttr(VIEW_ATTR_11& t, const VIEW_ATTR_FILE_VERSION_11& s);
void ConvertAttr(VIEW_ATTR_12& t, const VIEW_ATTR_11& s);
void ConvertAttr(VIEW_ATTR_12& t, const VIEW_ATTR_FILE_VERSION_12& s);
void ConvertAttr(VIEW_ATTR_13& t, const VIEW_ATTR_FILE_VERSION_13& s);
// From a version-12 record the URL is the settings' web URL; from a version-13 record its own URL stays, and the
// settings' fills in only when it is empty.
void ConvertAttr(VIEW_ATTR_14& t, const VIEW_ATTR_12& s);
void ConvertAttr(VIEW_ATTR_14& t, const VIEW_ATTR_13& s);
void ConvertAttr(VIEW_ATTR_15& t, const VIEW_ATTR_14& s);

// Cell-data steps (target, source).
void ConvertCellData(MVCDATA_7& t, const MVCDATA_5& s);
void ConvertCellData(MVCDATA_10& t, const MVCDATA_7& s);
void ConvertCellData(MVCDATA_10& t, const MVCDATA_8& s);
void ConvertCellData(MVCDATA_10& t, const MVCDATA_10& s);
void ConvertCellData(MVCDATA_11& t, const MVCDATA_10& s);
void ConvertCellData(MVCDATA_12& t, const MVCDATA_11& s);
void ConvertCellData(MVCDATA_15& t, const MVCDATA_12& s);
void ConvertCellData(MVCDATA_16& t, const MVCDATA_15& s);
void StoreOverlayTexts10(MVCDATA_10& d);
void ResolveOverlayTexts10(MVCDATA_10& d);

// Page-file versions: 5, 7 to 16 (there is no 6); the size of each record kind in a version, 0 for no version.
bool IsPageFileVersion(int version);
size_t AttrRecordSize(int version);
size_t CellDataRecordSize(int version);

// The chains: a record image as stored in a page of that version lifted to the current record. False, with the
// reason in error, for an unknown version or an image shorter than its record; a version-11 cell data image is
// read in the 4128-byte layout, and one that ends early (the last leaf of a file) has its missing tail defaulted.
bool LiftViewAttr(const uint8_t* image, size_t size, int version, VIEW_ATTR_15& out, std::string* error = nullptr);
bool LiftCellData(const uint8_t* image, size_t size, int version, MVCDATA_16& out, std::string* error = nullptr);
