// The window hooks of the trading area's standard controls: the trading lists' headers painted by the control pack,
// the grey hint of an empty contract box, and links of the statement page opened in the browser.
#pragma once

#include <string>
#include <vector>

#include "core/openable_address.h"
#include "win32/wintypes.h"

// The hint an empty contract box shows, and its colour.
constexpr const char* kContractBoxHint = " 请选择商品";
constexpr COLORREF kContractBoxHintColour = RGB(128, 128, 128);

LRESULT CALLBACK TradeListHeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ContractComboEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RichEditLinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The windows hooked: the list views whose headers are painted, the contract boxes whose edits show the hint, and
// the parent of the statement's rich edit.
struct TradeHookedWindows {
    std::vector<HWND> lists;
    std::vector<HWND> contractBoxes;
    HWND linkParent = nullptr;
};
// Puts each hook in place, keeping the procedure it replaces; a window already hooked is left as it is.
void SubclassTradeWindows(const TradeHookedWindows& windows);

// ShellExecute of the file with the default verb, shown; its result.
HINSTANCE ShellOpenFile(const char* file);
