// Links in the read-only texts of the information windows.
#include "info/rich_edit_link.h"

#include <cstdint>

#include "core/openable_address.h"
#include "win32/richedit.h"
#include "win32/win32.h"

// Turns a link notification into text fetched from the rich edit and hands it to the shell, but
// only after the address passes the OpenableAddress check.
void OnRichEditLink(HWND owner, const ENLINK& link) {
    if (link.msg != WM_LBUTTONDOWN) return;
    const LONG length = link.chrg.cpMax - link.chrg.cpMin;
    // 511 characters pass and need at most 511 * 2 + 1 = 1023 bytes, within the buffer's 1025; 512
    // are refused.
    if (length < 0 || length >= kRichLinkLimit) {
        MessageBoxA(owner, "链接地址太长。  ", "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // Two bytes a character at most.
    char text[kRichLinkLimit * 2 + 1] = {};
    TEXTRANGEA range{link.chrg, text};
    SendMessageA(link.nmhdr.hwndFrom, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    text[sizeof text - 1] = 0;
    if (!OpenWebAddress(text)) MessageBoxA(owner, "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

bool OpenWebAddress(const std::string& address) {
    if (address.empty() || !OpenableAddress(address)) return false;
    // ShellExecute reports success by a value above 32; smaller ones are error codes, which lead
    // to the second attempt.
    if (reinterpret_cast<intptr_t>(
            ShellExecuteA(nullptr, "open", "IEXPLORE.EXE", address.c_str(), nullptr, SW_SHOWNORMAL)) > 32)
        return true;
    return reinterpret_cast<intptr_t>(
               ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
