// View helpers.
#include "views/view_helpers.h"

#include <cstring>

#include "controls/scheme_font.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/gui_thread.h"
#include "marketdata/blocks.h"
#include "win32/win32.h"

// Makes and frees the fonts the views share, places text inside grid cells and steps through the
// members of a block. CreateViewFonts frees the old handles before it makes new ones, so a handle
// kept from before the call is dead after it. Both cell painters take the position and the fit
// test from CellTextOffset. Both stepping functions find the contract with MemberPosition and read
// its neighbour with MemberAt.
HFONT ViewFonts[3] = {};
HFONT ViewBidAskFont = nullptr;

namespace {

constexpr int kSeparatorColor = 46;
const char kNoRoom[] = "***";
const char kPairSeparator[] = " / ";

void Delete(HFONT& font) {
    if (font) DeleteObject(font);
    font = nullptr;
}

SIZE Extent(HDC dc, const char* text) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    return size;
}

// The member's position in the block, -1 when the block does not hold the contract; count set to the members.
int MemberPosition(int blockId, const STKPTR& contract, const BlockRecord*& block) {
    block = BlockFindById(static_cast<int16_t>(blockId));
    // An empty block leaves here with -1, so the stepping functions never take a remainder by a
    // member count of zero.
    if (!block || !block->members || block->memberCount == 0) return -1;
    for (int i = 0; i < block->memberCount; ++i) {
        const BLKSTKPTR& m = block->members[i];
        // Market and index alone decide the match, not the variety; of duplicate members the first
        // one counts.
        if (m.market == contract.market && m.index == contract.index) return i;
    }
    return -1;
}

STKPTR MemberAt(const BlockRecord* block, int position) {
    const BLKSTKPTR& m = block->members[position];
    STKPTR p(static_cast<uint8_t>(m.market), m.variety, static_cast<uint16_t>(m.index));
    p.Validate();
    return p;
}

}  // namespace

void DeleteViewFonts() {
    AssertGuiThread();
    Delete(ViewFonts[0]);
    // The bid/ask handle can be the very handle in ViewFonts[2]. It is compared before that slot
    // is cleared, so a shared font is deleted only once.
    if (ViewBidAskFont != ViewFonts[2]) Delete(ViewBidAskFont);
    ViewBidAskFont = nullptr;
    Delete(ViewFonts[1]);
    Delete(ViewFonts[2]);
}

void CreateViewFonts() {
    AssertGuiThread();
    DeleteViewFonts();
    for (int i = 0; i < 3; ++i) {
        const FontSetting& setting = ColorScheme.fonts[kFontViewFirst + i];
        ViewFonts[i] = MakeSettingFont(setting, setting.height);
    }
    int zoom = ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "BSZoom1", 6);
    if (zoom < 1) {
        ViewBidAskFont = ViewFonts[2];
        return;
    }
    const FontSetting& setting = ColorScheme.fonts[kFontViewBidAsk];
    // The zoom is added to the scheme's height: with the default zoom of 6, a setting height of 20
    // asks for 26.
    ViewBidAskFont = MakeSettingFont(setting, zoom + setting.height, {.scalable = true});
}

COLORREF GetPriceColor(int32_t price, int32_t reference) {
    return UpDownColor(price, reference);
}

bool CellTextOffset(const RECT& rect, int cx, int cy, int hMode, int vMode, POINT& offset) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Three pixels are kept on each side, so text 40 wide needs a cell of at least 46. In a cell
    // 100 wide it starts at 30 when centred, at 57 at the far side and at 3 otherwise.
    if (width < cx + 6 || height < cy + 6) return false;
    offset.x = hMode == 0 ? (width - cx) / 2 : hMode == 2 ? width - cx - 3 : 3;
    offset.y = vMode == 0 ? (height - cy) / 2 : vMode == 2 ? height - cy - 3 : 3;
    return true;
}

BOOL DrawCellText(TChildView* /*view*/, HDC dc, const RECT& rect, const char* text, int hMode, int vMode) {
    if (!text) text = "";
    SIZE size = Extent(dc, text);
    POINT at;
    if (!CellTextOffset(rect, size.cx, size.cy, hMode, vMode, at))
        return TextOutA(dc, rect.left + 2, rect.top + 2, kNoRoom, 3);
    return TextOutA(dc, rect.left + at.x, rect.top + at.y, text, static_cast<int>(strlen(text)));
}

BOOL DrawCellTextPair(TChildView* /*view*/, HDC dc, const RECT& rect, COLORREF color1, COLORREF color2,
                      const char* text1, const char* text2, int hMode, int vMode) {
    if (!text1) text1 = "";
    if (!text2) text2 = "";
    SIZE first = Extent(dc, text1), separator = Extent(dc, kPairSeparator), second = Extent(dc, text2);
    POINT at;
    // The three pieces are fitted as one line, with the height taken from the first text.
    if (!CellTextOffset(rect, first.cx + separator.cx + second.cx, first.cy, hMode, vMode, at))
        return TextOutA(dc, rect.left + 2, rect.top + 2, kNoRoom, 3);
    int x = rect.left + at.x, y = rect.top + at.y;
    SetTextColor(dc, color1);
    TextOutA(dc, x, y, text1, static_cast<int>(strlen(text1)));
    x += first.cx;
    SetTextColor(dc, static_cast<COLORREF>(ColorScheme.colors[kSeparatorColor]));
    TextOutA(dc, x, y, kPairSeparator, 3);
    x += separator.cx;
    // The device context keeps this colour after the call; the earlier one is not restored.
    SetTextColor(dc, color2);
    return TextOutA(dc, x, y, text2, static_cast<int>(strlen(text2)));
}

STKPTR NextStockInBlock(TChildView* /*view*/, int blockId, const STKPTR& contract) {
    const BlockRecord* block = nullptr;
    int i = MemberPosition(blockId, contract, block);
    return i < 0 ? contract : MemberAt(block, (i + 1) % block->memberCount);
}

STKPTR PrevStockInBlock(TChildView* /*view*/, int blockId, const STKPTR& contract) {
    const BlockRecord* block = nullptr;
    int i = MemberPosition(blockId, contract, block);
    // Adding the count first keeps the remainder from going negative: position 0 of 5 gives (5 + 0
    // - 1) % 5 = 4, the last member.
    return i < 0 ? contract : MemberAt(block, (block->memberCount + i - 1) % block->memberCount);
}
