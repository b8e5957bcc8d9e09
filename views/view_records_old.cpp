// Old page-file records lifted one version at a time to the current view attributes and cell data.
#include "views/view_records_old.h"

#include <cstring>

namespace {

// Turns the attribute and cell data records of older page files into VIEW_ATTR_15 and MVCDATA_16.
// LiftViewAttr and LiftCellData choose the record type by version, read the image with Take and
// run it through the ConvertAttr or ConvertCellData steps, each filling a newer layout from an
// older one. Versions enter the chain at different points and share its tail through LiftFrom10
// and LiftFrom13. Contracts and blocks stored as text are looked up again on the way, and the
// finished record is clamped before it is returned. Much is copied as raw bytes, so the layouts
// must keep their packed sizes.
template <typename T>
void Zero(T& record) {
    memset(static_cast<void*>(&record), 0, sizeof record);
}

// Copies the first n bytes of a source record over the target.
template <typename T, typename S>
void CopyBytes(T& target, const S& source, size_t n) {
    static_assert(sizeof(T) >= 1 && sizeof(S) >= 1);
    // The length is not compared with either record, so the caller has to pass one that fits both.
    memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), n);
}

void ContractFromText(ContractRef& contract, const char* text) {
    STKPTR resolved(0, 0, 0);
    // When the text does not resolve, the contract already in the record stays as the fallback.
    if (ResolveContractText(text, kContractTextSize, resolved)) contract.Set(resolved);
}

void InitChartPart(ChartCellPart& c) {
    c.overlayContracts[0].SetNone();
    // Only the first reference line of each graph is filled with 0xFF bytes; the others keep the
    // zeros the caller has just written. Likewise only the first 8 bytes of each parameter block
    // are filled below.
    for (auto& group : c.refLines) memset(group[0].value, 0xFF, sizeof group[0].value);
    for (auto& block : c.graphParams) memset(block, 0xFF, 8);
    for (auto& block : c.overlayParams) memset(block, 0xFF, 8);
}

// A record image read from the body: the record size when whole; a shorter image is taken only where allowed,
// the rest then keeping what the target held.
template <typename T>
bool Take(T& target, const uint8_t* image, size_t size, bool shortAllowed, std::string* error, const char* what) {
    // A missing image fails even where a short one is allowed. An image longer than the record
    // passes, and the bytes past the record are ignored.
    if (!image || (size < sizeof(T) && !shortAllowed)) {
        if (error) *error = std::string(what) + " record is cut short";
        return false;
    }
    memcpy(static_cast<void*>(&target), image, size < sizeof(T) ? size : sizeof(T));
    return true;
}

void OverlayTexts(const ContractRef* contracts, char (*texts)[kContractTextSize]) {
    // Cleared first, so that the slots behind the end of the contract list hold empty texts.
    memset(texts, 0, kMaxOverlays * kContractTextSize);
    for (int i = 0; i < kMaxOverlays && !contracts[i].EndsList(); ++i) ContractText(contracts[i].Get(), texts[i]);
}

void ResolveOverlays(ContractRef* contracts, const char (*texts)[kContractTextSize]) {
    for (int i = 0; i < kMaxOverlays; ++i) {
        STKPTR resolved(0, 0, 0);
        // The first text that does not resolve ends the list, even if later ones would: when the
        // second of three fails, only the first overlay remains. The entries behind the end mark
        // are left as they were.
        if (!ResolveContractText(texts[i], kContractTextSize, resolved)) {
            contracts[i].SetNone();
            return;
        }
        contracts[i].Set(resolved);
    }
}

}  // namespace

void InitViewAttr12(VIEW_ATTR_12& a) {
    Zero(a);
    a.property = SettingsProperty();
}

void InitViewAttr14(VIEW_ATTR_14& a) {
    Zero(a);
    a.property = SettingsProperty();
    // The settings' address goes in as the default; the step from version 13 replaces it when the
    // record has an address of its own.
    SettingsWebUrl(a.url);
}

void InitCellData5(MVCDATA_5& d) {
    Zero(d);
    InitChartPart(d.chart);
}

void InitCellData11(MVCDATA_11& d) {
    Zero(d);
    InitChartPart(d.chart);
}

// ---- attributes ----

void ConvertAttr(VIEW_ATTR_5& t, const VIEW_ATTR_FILE_VERSION_7& s) {
    t = s.attr;
    // Quote boards store block names beside the ids, and the ids are looked up again from those
    // names. Other kinds keep the ids as copied. The limit of 16 is the length of both arrays in
    // this layout; from version 11 on it is kMaxTabBlocks.
    if (t.common.kind == ViewKind::QuoteBoard)
        BlockListFromNames(s.blockNames, t.blockCount, 16, t.blockCount, t.blockIds);
}

void ConvertAttr(VIEW_ATTR_10& t, const VIEW_ATTR_5& s) {
    // The assignment writes only the version-5 part, so the two fields added by version 10 need
    // values of their own below.
    static_cast<VIEW_ATTR_5&>(t) = s;
    t.fontZoom = 1;
    t.firstRow = s.common.kind == ViewKind::QuoteBoard ? -1 : 1;
}

void ConvertAttr(VIEW_ATTR_10& t, const VIEW_ATTR_FILE_VERSION_8& s) {
    t = s.attr;
    if (t.common.kind == ViewKind::QuoteBoard)
        BlockListFromNames(s.blockNames, t.blockCount, 16, t.blockCount, t.blockIds);
}

void ConvertAttr(VIEW_ATTR_10& t, const VIEW_ATTR_FILE_VERSION_10& s) {
    // The cast selects the version-8 step. Without it the call would match this same function and
    // recurse without end.
    ConvertAttr(t, static_cast<const VIEW_ATTR_FILE_VERSION_8&>(s));
    ContractFromText(t.common.contract, s.contractText);
}

void ConvertAttr(VIEW_ATTR_11& t, const VIEW_ATTR_10& s) {
    // The new layout has more block slots than the old one, and its reserved bytes are not copied
    // below; clearing the record first leaves all of these zero.
    Zero(t);
    t.common = s.common;
    memcpy(t.columnIds, s.columnIds, sizeof t.columnIds);
    // Sixteen ids are all a version-10 record can hold.
    t.blockCount = s.blockCount > 16 ? 16 : s.blockCount;
    t.blockShown = s.blockShown;
    // Copied one at a time because ids shrink from 32 to 16 bits; a block copy would put them in
    // the wrong slots.
    for (int i = 0; i < 16; ++i) t.blockIds[i] = static_cast<uint16_t>(s.blockIds[i]);
    t.graphCount = s.graphCount;
    memcpy(t.graphNames, s.graphNames, sizeof t.graphNames);
    t.period = s.period;
    t.modeBits = s.modeBits;
    t.fontZoom = s.fontZoom;
    t.firstRow = s.firstRow;
}

void ConvertAttr(VIEW_ATTR_11& t, const VIEW_ATTR_FILE_VERSION_11& s) {
    t = s.attr;
    if (t.common.kind == ViewKind::QuoteBoard)
        BlockListFromNames(s.blockNames, t.blockCount, kMaxTabBlocks, t.blockCount, t.blockIds);
    ContractFromText(t.common.contract, s.contractText);
}

void ConvertAttr(VIEW_ATTR_12& t, const VIEW_ATTR_11& s) {
    // The defaults wipe the whole record, so they must come before the copy. The copy covers only
    // the version-11 part and leaves the default property and the zeroed detail items in place.
    InitViewAttr12(t);
    static_cast<VIEW_ATTR_11&>(t) = s;
}

void ConvertAttr(VIEW_ATTR_12& t, const VIEW_ATTR_FILE_VERSION_12& s) {
    t = s.attr;
    if (t.common.kind == ViewKind::QuoteBoard)
        BlockListFromNames(s.blockNames, t.blockCount, kMaxTabBlocks, t.blockCount, t.blockIds);
    ContractFromText(t.common.contract, s.contractText);
}

void ConvertAttr(VIEW_ATTR_13& t, const VIEW_ATTR_FILE_VERSION_13& s) {
    t = s.attr;
    if (t.common.kind == ViewKind::QuoteBoard)
        BlockListFromNames(s.blockNames, t.blockCount, kMaxTabBlocks, t.blockCount, t.blockIds);
    ContractFromText(t.common.contract, s.contractText);
}

void ConvertAttr(VIEW_ATTR_14& t, const VIEW_ATTR_12& s) {
    InitViewAttr14(t);
    // The version-12 part has no address, so the settings' address set just above survives this
    // copy.
    static_cast<VIEW_ATTR_12&>(t) = s;
    memset(t.detailItems64, 0, sizeof t.detailItems64);
    // The 32 old bytes become the first half of the 64; the second half stays zero.
    memcpy(t.detailItems64, s.detailItems, sizeof s.detailItems);
}

void ConvertAttr(VIEW_ATTR_14& t, const VIEW_ATTR_13& s) {
    // The cast picks the version-12 step above; without it this function would call itself.
    ConvertAttr(t, static_cast<const VIEW_ATTR_12&>(s));
    // A web cell saved with its own address opens on it again; the settings' address fills in only for none.
    if (s.url[0]) {
        memcpy(t.url, s.url, sizeof t.url);
        // An address that fills the whole field would otherwise have no terminator.
        t.url[kUrlSize - 1] = 0;
    }
}

void ConvertAttr(VIEW_ATTR_15& t, const VIEW_ATTR_14& s) {
    Zero(t);
    t.kind = s.common.kind;
    t.contract.Set(s.common.contract.Get());
    // Older records hold 64 column ids.
    t.columnCount = s.common.columnCount > 64 ? 64 : s.common.columnCount;
    t.fixedColumns = s.common.fixedColumns;
    t.sortColumn = s.common.sortColumn;
    // Sized by the source, so only the old 64 ids are written and anything the target holds beyond
    // them stays zero.
    memcpy(t.columnIds, s.columnIds, sizeof s.columnIds);
    t.blockCount = s.blockCount;
    t.blockShown = s.blockShown;
    memcpy(t.blockIds, s.blockIds, sizeof s.blockIds);
    t.graphCount = s.graphCount;
    memcpy(t.graphNames, s.graphNames, sizeof t.graphNames);
    t.period = s.period;
    t.modeBits = s.modeBits;
    t.fontZoom = s.fontZoom;
    t.firstRow = s.firstRow;
    // Taken from the 64-byte list, not from the 32-byte detailItems inherited from version 12,
    // which the earlier step has already merged into it.
    memcpy(t.detailItems, s.detailItems64, sizeof s.detailItems64);
    t.property = s.property;
    memcpy(t.url, s.url, sizeof t.url);
}

// ---- cell data ----

void ConvertCellData(MVCDATA_7& t, const MVCDATA_5& s) {
    InitCellData5(t);
    static_cast<MVCDATA_5&>(t) = s;
    // InitCellData5 clears just the MVCDATA_5 part, so the fields added behind it are cleared
    // here.
    memset(t.paneShares, 0, sizeof t.paneShares);
    memset(t.reserved7, 0, sizeof t.reserved7);
}

void ConvertCellData(MVCDATA_10& t, const MVCDATA_7& s) {
    InitCellData5(t);
    memset(t.paneShares, 0, sizeof t.paneShares);
    memset(t.reserved8, 0, sizeof t.reserved8);
    memset(t.overlayTexts, 0, sizeof t.overlayTexts);
    // MVCDATA_7 is not a base of MVCDATA_10, but both layouts agree through paneShares, so its
    // 3776 bytes can be copied as they are. Its 4 reserved bytes land in the first 4 of reserved8,
    // and the overlay texts, which begin at 3784, are not touched.
    CopyBytes(t, s, sizeof s);
    // Records before version 10 carry no overlay texts, so they are written from the contracts,
    // after the copy has brought those in.
    StoreOverlayTexts10(t);
}

void ConvertCellData(MVCDATA_10& t, const MVCDATA_8& s) {
    InitCellData5(t);
    memset(t.overlayTexts, 0, sizeof t.overlayTexts);
    CopyBytes(t, s, sizeof s);
    StoreOverlayTexts10(t);
}

void ConvertCellData(MVCDATA_10& t, const MVCDATA_10& s) {
    // Copying a record onto itself is skipped, since memcpy does not allow overlapping areas.
    if (&t != &s) memcpy(static_cast<void*>(&t), &s, sizeof t);
}

void ConvertCellData(MVCDATA_11& t, const MVCDATA_10& s) {
    InitCellData11(t);
    t.blockCount = s.blockCount > 16 ? 16 : s.blockCount;
    t.blockShown = s.blockShown;
    for (int i = 0; i < 16; ++i) t.blockIds[i] = static_cast<uint16_t>(s.blockIds[i]);
    t.columnCount = s.columnCount;
    t.fixedColumns = s.fixedColumns;
    t.sortColumn = s.sortColumn;
    memcpy(t.columnIds, s.columnIds, sizeof t.columnIds);
    // The chart part has the same layout in both records and only sits at a different offset, so
    // it is assigned whole.
    t.chart = s.chart;
    memcpy(t.paneShares, s.paneShares, sizeof t.paneShares);
    memcpy(t.overlayTexts, s.overlayTexts, sizeof t.overlayTexts);
}

void ConvertCellData(MVCDATA_12& t, const MVCDATA_11& s) {
    InitCellData11(t);
    memset(t.reserved, 0, sizeof t.reserved);
    memset(t.reserved2, 0, sizeof t.reserved2);
    static_cast<MVCDATA_11&>(t) = s;
    // Version 11 has no property field; the value comes from the current settings.
    t.property = SettingsProperty();
}

void ConvertCellData(MVCDATA_15& t, const MVCDATA_12& s) {
    t = MVCDATA_15();
    t.blockCount = s.blockCount;
    t.blockShown = s.blockShown;
    memcpy(t.blockIds, s.blockIds, sizeof t.blockIds);
    t.columnCount = s.columnCount > 64 ? 64 : s.columnCount;
    t.fixedColumns = s.fixedColumns;
    t.sortColumn = s.sortColumn;
    // Removes any ids a fresh record starts with, so that nothing but the 64 copied ones remains.
    memset(t.columnIds, 0, sizeof t.columnIds);
    memcpy(t.columnIds, s.columnIds, sizeof s.columnIds);
    // Older layouts nest the chart fields in one struct, while MVCDATA_15 holds them directly, so
    // each one is moved by name.
    const ChartCellPart& c = s.chart;
    t.trendPanes = c.trendPanes;
    t.graphCount = c.graphCount;
    memcpy(t.graphNames, c.graphNames, sizeof t.graphNames);
    memcpy(t.overlayNames, c.overlayNames, sizeof t.overlayNames);
    memcpy(t.overlayContracts, c.overlayContracts, sizeof t.overlayContracts);
    t.firstOverlayParam = c.firstOverlayParam;
    memcpy(t.refLines, c.refLines, sizeof t.refLines);
    memcpy(t.graphParams, c.graphParams, sizeof t.graphParams);
    memcpy(t.overlayParams, c.overlayParams, sizeof t.overlayParams);
    t.firstOverlayFlag = c.firstOverlayFlag;
    t.firstOverlayOption = c.firstOverlayOption;
    t.linked = c.linked;
    t.infoVisible = c.infoVisible;
    memcpy(t.paneShares, s.paneShares, sizeof t.paneShares);
    memcpy(t.overlayTexts, s.overlayTexts, sizeof t.overlayTexts);
    t.property = s.property;
}

void ConvertCellData(MVCDATA_16& t, const MVCDATA_15& s) {
    static_cast<MVCDATA_15&>(t) = s;
    // Runs after the copy, because the names have to belong to the block ids just brought in.
    t.StoreBlockNames();
}

void StoreOverlayTexts10(MVCDATA_10& d) {
    OverlayTexts(d.chart.overlayContracts, d.overlayTexts);
}

void ResolveOverlayTexts10(MVCDATA_10& d) {
    ResolveOverlays(d.chart.overlayContracts, d.overlayTexts);
}

// ---- versions and chains ----

bool IsPageFileVersion(int version) {
    return version == 5 || (version >= 7 && version <= 16);
}

size_t AttrRecordSize(int version) {
    switch (version) {
        case 5:
            return sizeof(VIEW_ATTR_5);
        case 7:
            return sizeof(VIEW_ATTR_FILE_VERSION_7);
        case 8:
        case 9:
            return sizeof(VIEW_ATTR_FILE_VERSION_8);
        case 10:
            return sizeof(VIEW_ATTR_FILE_VERSION_10);
        case 11:
            return sizeof(VIEW_ATTR_FILE_VERSION_11);
        case 12:
            return sizeof(VIEW_ATTR_FILE_VERSION_12);
        case 13:
            return sizeof(VIEW_ATTR_FILE_VERSION_13);
        case 14:
            return sizeof(VIEW_ATTR_FILE_VERSION_14);
        case 15:
        // Versions 15 and 16 share one attribute record; only their cell data differs in size.
        case 16:
            return sizeof(VIEW_ATTR_FILE_VERSION_15);
        default:
            return 0;
    }
}

size_t CellDataRecordSize(int version) {
    switch (version) {
        case 5:
            return sizeof(MVCDATA_5);
        case 7:
            return sizeof(MVCDATA_7);
        case 8:
        case 9:
            return sizeof(MVCDATA_8);
        case 10:
            return sizeof(MVCDATA_10);
        // Version 11 gets the 4128-byte size too, although its own struct has 4088 bytes;
        // LiftCellData accepts the shorter image.
        case 11:
        case 12:
        case 13:
        case 14:
            return sizeof(MVCDATA_12);
        case 15:
            return sizeof(MVCDATA_15);
        case 16:
            return sizeof(MVCDATA_16);
        default:
            return 0;
    }
}

namespace {

void LiftFrom10(VIEW_ATTR_15& out, const VIEW_ATTR_10& a10) {
    VIEW_ATTR_11 a11;
    ConvertAttr(a11, a10);
    VIEW_ATTR_12 a12;
    // The chain goes from version 12 straight to 14, so records entering here take the settings'
    // web address.
    ConvertAttr(a12, a11);
    VIEW_ATTR_14 a14;
    ConvertAttr(a14, a12);
    ConvertAttr(out, a14);
}

void LiftFrom13(VIEW_ATTR_15& out, const VIEW_ATTR_FILE_VERSION_13& record) {
    VIEW_ATTR_13 a13;
    ConvertAttr(a13, record);
    VIEW_ATTR_14 a14;
    // Goes through the version-13 step, which keeps an address stored in the record.
    ConvertAttr(a14, a13);
    ConvertAttr(out, a14);
}

void LiftFrom10(MVCDATA_16& out, const MVCDATA_10& d10) {
    MVCDATA_11 d11;
    ConvertCellData(d11, d10);
    MVCDATA_12 d12;
    ConvertCellData(d12, d11);
    MVCDATA_15 d15;
    ConvertCellData(d15, d12);
    ConvertCellData(out, d15);
}

}  // namespace

bool LiftViewAttr(const uint8_t* image, size_t size, int version, VIEW_ATTR_15& out, std::string* error) {
    if (!IsPageFileVersion(version)) {
        if (error) *error = "unknown page file version " + std::to_string(version);
        return false;
    }
    switch (version) {
        case 5:
        case 7: {
            VIEW_ATTR_5 a5;
            if (version == 5) {
                // A version-5 image is the bare attribute record without block names, so its block
                // ids are used as stored.
                if (!Take(a5, image, size, false, error, "view attribute")) return false;
            } else {
                VIEW_ATTR_FILE_VERSION_7 r;
                if (!Take(r, image, size, false, error, "view attribute")) return false;
                ConvertAttr(a5, r);
            }
            VIEW_ATTR_10 a10;
            ConvertAttr(a10, a5);
            LiftFrom10(out, a10);
            break;
        }
        case 8:
        case 9:
        case 10: {
            VIEW_ATTR_10 a10;
            if (version == 10) {
                VIEW_ATTR_FILE_VERSION_10 r;
                if (!Take(r, image, size, false, error, "view attribute")) return false;
                ConvertAttr(a10, r);
            } else {
                VIEW_ATTR_FILE_VERSION_8 r;
                if (!Take(r, image, size, false, error, "view attribute")) return false;
                ConvertAttr(a10, r);
                // Versions 8 and 9 share a record, but a version-8 quote board has its stored
                // first row replaced by -1. This must follow the conversion, which overwrites the
                // whole of a10.
                if (version == 8 && a10.common.kind == ViewKind::QuoteBoard) a10.firstRow = -1;
            }
            LiftFrom10(out, a10);
            break;
        }
        case 11: {
            VIEW_ATTR_FILE_VERSION_11 r;
            if (!Take(r, image, size, false, error, "view attribute")) return false;
            VIEW_ATTR_11 a11;
            ConvertAttr(a11, r);
            VIEW_ATTR_12 a12;
            ConvertAttr(a12, a11);
            VIEW_ATTR_14 a14;
            ConvertAttr(a14, a12);
            ConvertAttr(out, a14);
            break;
        }
        case 12: {
            VIEW_ATTR_FILE_VERSION_12 r;
            if (!Take(r, image, size, false, error, "view attribute")) return false;
            VIEW_ATTR_12 a12;
            ConvertAttr(a12, r);
            VIEW_ATTR_14 a14;
            ConvertAttr(a14, a12);
            ConvertAttr(out, a14);
            break;
        }
        case 13: {
            VIEW_ATTR_FILE_VERSION_13 r;
            if (!Take(r, image, size, false, error, "view attribute")) return false;
            LiftFrom13(out, r);
            break;
        }
        case 14: {
            VIEW_ATTR_FILE_VERSION_14 r;
            if (!Take(r, image, size, false, error, "view attribute")) return false;
            // Only the version-13 record at the end of the image is lifted; the VIEW_ATTR_14 in
            // front of it is skipped, including its 64 detail items.
            LiftFrom13(out, r.record);
            break;
        }
        // Only versions 15 and 16 get here, as the check at the top has turned away unknown
        // numbers.
        default: {
            VIEW_ATTR_FILE_VERSION_15 r;
            if (!Take(r, image, size, false, error, "view attribute")) return false;
            ReadAttrFileRecord15(out, r);
            break;
        }
    }
    ClampViewAttr(out);
    return true;
}

bool LiftCellData(const uint8_t* image, size_t size, int version, MVCDATA_16& out, std::string* error) {
    if (!IsPageFileVersion(version)) {
        if (error) *error = "unknown page file version " + std::to_string(version);
        return false;
    }
    // From here on a failed read leaves a default record in out, whereas an unknown version
    // returns earlier and leaves out unchanged.
    out = MVCDATA_16();
    switch (version) {
        case 5:
        case 7:
        case 8:
        case 9: {
            MVCDATA_10 d10;
            if (version == 5) {
                MVCDATA_5 d5;
                if (!Take(d5, image, size, false, error, "cell data")) return false;
                MVCDATA_7 d7;
                ConvertCellData(d7, d5);
                ConvertCellData(d10, d7);
            } else if (version == 7) {
                MVCDATA_7 d7;
                if (!Take(d7, image, size, false, error, "cell data")) return false;
                ConvertCellData(d10, d7);
            } else {
                MVCDATA_8 d8;
                if (!Take(d8, image, size, false, error, "cell data")) return false;
                ConvertCellData(d10, d8);
            }
            LiftFrom10(out, d10);
            break;
        }
        case 10: {
            MVCDATA_10 stored;
            if (!Take(stored, image, size, false, error, "cell data")) return false;
            MVCDATA_10 d10;
            ConvertCellData(d10, stored);
            // In version 10 the stored texts decide: they replace the stored contracts before the
            // lift. For older versions it is the other way round, and the texts are made from the
            // contracts.
            ResolveOverlayTexts10(d10);
            LiftFrom10(out, d10);
            break;
        }
        case 11:
        case 12:
        case 13:
        case 14: {
            // Version-11 files may hold the shorter 4088-byte layout; what the image lacks keeps its defaults.
            MVCDATA_12 d12;
            // Defaults must be in place before the read, because a short image overwrites only its
            // own length. InitCellData11 covers the first 4088 bytes, and the lines below it cover
            // the other 40.
            InitCellData11(d12);
            memset(d12.reserved, 0, sizeof d12.reserved);
            memset(d12.reserved2, 0, sizeof d12.reserved2);
            d12.property = SettingsProperty();
            // A version-11 image of 4100 bytes, for example, fills the version-11 part and 12
            // reserved bytes, while the property keeps the settings' value. Under 4088 bytes, or
            // under 4128 in versions 12 to 14, the read fails.
            if (!Take(d12, image, size, version == 11 && size >= sizeof(MVCDATA_11), error, "cell data")) return false;
            MVCDATA_15 d15;
            ConvertCellData(d15, d12);
            ConvertCellData(out, d15);
            out.ResolveOverlayTexts();
            break;
        }
        case 15: {
            MVCDATA_15 d15;
            if (!Take(d15, image, size, false, error, "cell data")) return false;
            ConvertCellData(out, d15);
            out.ResolveOverlayTexts();
            break;
        }
        default: {
            if (!Take(out, image, size, false, error, "cell data")) return false;
            out.blockNames[0][kNameSize - 1] = 0;
            // This record comes straight from the image with no conversion step, so it is clamped
            // before the names and texts in it are resolved, and once more after the switch like
            // the other versions.
            ClampCellData(out);
            out.ResolveBlockNames();
            out.ResolveOverlayTexts();
            break;
        }
    }
    ClampCellData(out);
    return true;
}
