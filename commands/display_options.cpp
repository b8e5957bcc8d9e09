// The display options' rules: skins, wheel mode, zoom texts, status-bar rows, default period, detail items and the
// default indicator lists.
#include "commands/display_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gbk_cut.h"
#include "core/string_helpers.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "win32/profile.h"

namespace {

constexpr int kSkinNameBytes = 31;
constexpr int kIndicatorNameBytes = 15;
constexpr int kIndicatorTextBytes = 255;

// Runs parallel to kDefCycleItems: the code at a position belongs to the text at the same
// position, so the two must be changed together. Codes 0, 3 and 12 have no item.
const int kCycleCodes[12] = {8, 9, 10, 11, 1, 2, 4, 5, 6, 7, 13, 14};

std::string CutBytes(const std::string& text, size_t limit) {
    return text.substr(0, gbk::CutLength(text.data(), text.size(), limit));
}

// Empty pieces are kept, so n commas always give n + 1 pieces: "a,,b" gives three and an empty
// text gives one empty piece. Searching byte by byte is sound for GBK, whose second bytes start at
// 0x40, above the comma.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return pieces;
        start = comma + 1;
    }
}

// A name of the list as the store is asked for it: its first 15 bytes, blanks trimmed.
std::string IndicatorName(const std::string& piece) {
    // One byte longer than the cut and filled with zeros, so the copied name is always terminated.
    // The cut comes before the trim, so leading blanks count towards the 15 bytes.
    char name[kIndicatorNameBytes + 1] = {};
    const std::string cut = CutBytes(piece, kIndicatorNameBytes);
    memcpy(name, cut.data(), cut.size());
    TrimSpaces(name);
    return name;
}

std::string Format(const char* format, const std::string& name) {
    char text[128];
    snprintf(text, sizeof text, format, name.c_str());
    return text;
}

// Stricter than atoi: apart from blanks and tabs around it, the whole text must be one number. "12
// " is accepted, "12a" is refused, and value is untouched on refusal.
bool ParseInt(const std::string& text, int32_t& value) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (!*begin) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look bad.
    errno = 0;
    const long v = strtol(begin, &end, 10);
    // Where long has 32 bits, ERANGE catches the overflow; where it is wider, the comparisons with
    // the INT32 limits do.
    if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// Counting ends at the first number without a name, so a position in the result is also the skin's
// folder number; skins after a gap are not listed.
std::vector<std::string> ListSkinNames(int layout) {
    std::vector<std::string> names;
    for (int n = 0;; ++n) {
        char path[64];
        // The leading ".\" makes the profile call look from the current directory; a bare file
        // name would be sought in the Windows directory.
        snprintf(path, sizeof path, ".\\skin\\%i\\%i\\skin.ini", layout, n);
        char name[256] = {};
        GetPrivateProfileStringA("GENERAL", "NAME", "", name, sizeof name, path);
        if (!name[0]) return names;
        names.push_back(CutBytes(name, kSkinNameBytes));
    }
}

int WheelModeOfProperty(uint32_t property) {
    // Tested before the page bit, so a word with both bits set reads as mode 2.
    if (property & kPropertyWheelNextContract) return 2;
    if (property & kPropertyWheelPage) return 1;
    return 0;
}

uint32_t PropertyWithWheelMode(uint32_t property, int mode) {
    // Both bits are cleared first, so at most one is set afterwards and the other properties pass
    // through. 0x181 with mode 1 becomes 0x081; a mode other than 1 or 2 leaves both clear.
    property &= ~(kPropertyWheelPage | kPropertyWheelNextContract);
    if (mode == 1) property |= kPropertyWheelPage;
    if (mode == 2) property |= kPropertyWheelNextContract;
    return property;
}

int32_t ReadIntSetting(ConfigFileId id, const char* section, const char* key, int32_t def, bool defaultsOnly) {
    // Read as text so that ParseInt can judge the whole value: "12a" shows the default, not 12.
    const std::string text = ConfigureMgr::Instance()->GetString(id, section, key, "", defaultsOnly);
    int32_t value;
    return ParseInt(text, value) ? value : def;
}

int ClampZoomText(const char* text) {
    while (*text == ' ') ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long value = 0;
    // Stops as soon as the value passes 100, so a long row of digits cannot overflow: "12345"
    // stops at 123 and is clamped to 100. The cast is needed because isdigit is undefined for
    // negative chars, which GBK bytes can be.
    for (; isdigit(static_cast<unsigned char>(*text)) && value <= 100; ++text) value = value * 10 + (*text - '0');
    if (negative) value = -value;
    // The sign is applied before the clamp, so "-5" gives 0 and not 5.
    return static_cast<int>(std::clamp(value, 0L, 100L));
}

const char* const kStatusBarRowDefaults[3] = {"沪,1000,000001,2", "深,1001,399001,2", "300,1000,000300,2"};

StatusBarEntry ParseStatusBarEntry(const std::string& text) {
    StatusBarEntry entry;
    const std::vector<std::string> pieces = SplitAtCommas(text);
    // A wrong number of pieces returns the entry with its defaults and readable still false. The
    // numbers do not affect readable: atoi turns a piece without digits into 0.
    if (pieces.size() != 4) return entry;
    entry.readable = true;
    entry.label = pieces[0];
    entry.marketId = atoi(pieces[1].c_str());
    entry.code = pieces[2];
    entry.column = atoi(pieces[3].c_str());
    return entry;
}

// The reverse of ParseStatusBarEntry. A comma in the label would make five pieces of four, so
// labels go through CleanStatusBarLabel first. The row is cut at 127 bytes.
std::string FormatStatusBarEntry(const char* label, int marketId, const char* code, int column) {
    char text[128];
    snprintf(text, sizeof text, "%s,%d,%s,%d", label, marketId, code, column);
    return text;
}

std::string CleanStatusBarLabel(const std::string& text, int maxBytes) {
    std::string kept;
    for (char c : text)
        if (c != ',') kept += c;
    // Cutting after the commas are gone means they use up none of the allowance. A negative
    // maxBytes becomes 0 here; converted directly to size_t it would be a huge limit.
    return CutBytes(kept, static_cast<size_t>(std::max(maxBytes, 0)));
}

const char* const kDefCycleItems[12] = {"日线",  "周线",   "月线",   "季线",   "1分钟",   "3分钟",
                                        "5分钟", "15分钟", "30分钟", "60分钟", "120分钟", "240分钟"};

// Code 5 is found at index 7, "15分钟". A code without an item, such as 12, gives index 0, which
// CycleCodeOfIndex turns into 8, so a round trip does not preserve it.
int CycleIndexOfCode(int code) {
    for (int i = 0; i < 12; ++i)
        if (kCycleCodes[i] == code) return i;
    return 0;
}

int CycleCodeOfIndex(int index) {
    return index >= 0 && index < 12 ? kCycleCodes[index] : 8;
}

// The ids skip 22 to 26, 32 to 36, 41 and 42. Each id here needs a case in DetailItemName, and
// BuildDetailList offers unticked items from this table alone.
const uint8_t kDetailItemOrder[kDetailItemIds] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                  15, 16, 17, 18, 19, 20, 21, 27, 28, 29, 30, 31, 37, 38,
                                                  39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52};

const char* const kDetailKindNames[9] = {"期货",     "股票", "外汇",     "指数",    "港股",
                                         "国外期货", "现货", "国债利率", "国债期货"};

// kind is an index into kDetailKindNames. It changes only the wording, never whether an id has a
// name: id 11 is "持仓" for kind 5, "订货量" for kind 6 and "金额" for kind 1.
const char* DetailItemName(int id, int kind) {
    const bool spot = kind == 6;
    const bool futures = kind == 0 || kind == 5 || kind == 8;
    switch (id) {
        case 1:
            return spot ? "现价" : "最新";
        case 2:
            return kind == 0 ? "结算" : "均价";
        case 3:
            return "涨跌";
        case 4:
            return spot ? "前均" : "昨结";
        case 5:
            return "幅度";
        case 6:
            return "开盘";
        case 7:
            return spot ? "成交量" : "总手";
        case 8:
            return "最高";
        case 9:
            return spot ? "现量" : "现手";
        case 10:
            return "最低";
        case 11:
            return futures ? "持仓" : spot ? "订货量" : "金额";
        case 12:
            return futures ? "仓差" : spot ? "订货差" : "量比";
        case 13:
            return "外盘";
        case 14:
            return "内盘";
        case 15:
            return "委比";
        case 16:
            return "委差";
        case 17:
            return "买一";
        case 18:
            return "买二";
        case 19:
            return "买三";
        case 20:
            return "买四";
        case 21:
            return "买五";
        case 27:
            return "卖一";
        case 28:
            return "卖二";
        case 29:
            return "卖三";
        case 30:
            return "卖四";
        case 31:
            return "卖五";
        case 37:
            return "涨停";
        case 38:
            return "跌停";
        case 39:
            return "买均";
        case 40:
            return "卖均";
        case 43:
            return "昨收";
        case 44:
            return "市盈";
        case 45:
            return "市净";
        case 46:
            return "换手";
        case 47:
            return "均价";
        case 48:
            return "利率";
        case 49:
            return "利息";
        case 50:
            return "全价";
        case 51:
            return "±BP";
        case 52:
            return "金额";
        default:
            return nullptr;
    }
}

std::vector<DetailRow> BuildDetailList(const uint8_t* row, int kind) {
    std::vector<DetailRow> list;
    // One flag for each value a byte can have, so any stored id is a valid index. A row of 5, 5,
    // 99, 2, 0 lists 5 and 2 ticked, then 1, 3, 4, 6 and so on unticked.
    bool held[256] = {};
    for (int i = 0; i < 128 && row[i] != 0; ++i) {
        // An id stored twice would show as two items of one field; the first place holds.
        if (!DetailItemName(row[i], kind) || held[row[i]]) continue;
        held[row[i]] = true;
        list.push_back({row[i], true, false});
    }
    for (uint8_t id : kDetailItemOrder)
        if (!held[id]) list.push_back({id, false, false});
    return list;
}

// row must have room for 128 bytes. With exactly 128 ticked ids no closing zero would remain,
// which is why BuildDetailList also stops at 128.
void TickedDetailIds(const std::vector<DetailRow>& list, uint8_t* row) {
    memset(row, 0, 128);
    int n = 0;
    for (const DetailRow& item : list)
        if (item.ticked && n < 128) row[n++] = item.id;
}

void MoveSelectedUp(std::vector<DetailRow>& list) {
    // Going top down lets a selected group move as one: with B and C selected, A B C becomes B A C
    // and then B C A. A group already at the top stays, because its first item has no upper
    // neighbour and the others have a selected one.
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].selected && !list[i - 1].selected) std::swap(list[i], list[i - 1]);
}

void MoveSelectedDown(std::vector<DetailRow>& list) {
    // The decrement sits in the test, so the body starts at the last item but one and i + 1 stays
    // inside the list. Lists of fewer than two items start at 0 and end at once, which avoids
    // wrapping the unsigned index.
    for (size_t i = list.size() < 2 ? 0 : list.size() - 1; i-- > 0;)
        if (list[i].selected && !list[i + 1].selected) std::swap(list[i], list[i + 1]);
}

// Position decides the rule: the first name must have placement 2, each later one placement 1. In
// "A,,B", A is checked as the main chart, the empty piece is skipped and B is checked as an
// overlay. The first failure ends the check and supplies the message.
std::string CheckMainGraphList(const std::string& text, const IndicatorPlacement& lookup) {
    const std::vector<std::string> pieces = SplitAtCommas(CutBytes(text, kIndicatorTextBytes));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string name = IndicatorName(pieces[i]);
        if (i == 0) {
            if (name.empty()) return "主图指标不能为空。  ";
            const int placement = lookup(name.c_str());
            if (placement < 0) return Format("主图指标 %s 不存在。  ", name);
            if (placement != 2) return Format("%s 不是主图指标。  ", name);
            continue;
        }
        if (name.empty()) continue;
        const int placement = lookup(name.c_str());
        if (placement < 0) return Format("主图叠加指标 %s 不存在。  ", name);
        if (placement != 1) return Format("%s 不是主图叠加指标。  ", name);
    }
    return {};
}

// Every name must have placement 0. Unlike the main-chart list, this one may be empty, since empty
// pieces are passed over wherever they stand.
std::string CheckSubGraphList(const std::string& text, const IndicatorPlacement& lookup) {
    for (const std::string& piece : SplitAtCommas(CutBytes(text, kIndicatorTextBytes))) {
        const std::string name = IndicatorName(piece);
        if (name.empty()) continue;
        const int placement = lookup(name.c_str());
        if (placement < 0) return Format("副图指标 %s 不存在。  ", name);
        if (placement != 0) return Format("%s 不是副图指标。  ", name);
    }
    return {};
}

int StoredIndicatorPlacement(const char* name) {
    const CVxIndex* index = CVxIndexManager::Instance()->FindIndex(name);
    // The masked flag bits are the placement itself; -1 lies outside them, so a missing indicator
    // cannot be mistaken for a sub-chart one.
    return index ? static_cast<int>(index->flags & kIndexPlacementMask) : -1;
}
