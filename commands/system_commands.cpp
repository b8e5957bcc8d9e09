// The rules of the main window's system and tools menus.
#include "commands/system_commands.h"

#include <cstdio>

#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "core/text_case.h"
#include "win32/winuser.h"

namespace {}  // namespace

const char* ConnectItemCaption(bool infoClient, bool realtimeClient) {
    return infoClient && realtimeClient ? "断开连接(&D)" : "连接主站(&C)";
}

std::string ZoomItemCaption(bool zoomed) {
    char keys[64] = {};
    // The table is indexed by command number less one.
    HotKeyToText(HotKeyTable[kCmdZoomCell - 1], keys);
    char text[128];
    snprintf(text, sizeof text, zoomed ? "窗口还原      %s" : "窗口放大      %s", keys);
    return text;
}

int NextColorScheme(int current, int highest, int offered) {
    if (offered < 2) return -1;
    // A current scheme that is negative or beyond the highest also restarts at 0. With highest 3,
    // 2 gives 3 and 3 gives 0.
    return current >= 0 && current < highest ? current + 1 : 0;
}

int NextPagePosition(const std::vector<std::string>& pages, const std::string& current, bool back) {
    const int count = int(pages.size());
    if (count == 0) return -1;
    int at = -1;
    if (!current.empty())
        for (int i = 0; i < count && at < 0; ++i)
            if (EqualsNoCase(pages[size_t(i)], current)) at = i;
    // Not found (-1) shares the wrap of the end it starts from: with four pages, back from -1 or 0
    // gives 3, and forward from -1 or 3 gives 0.
    if (back) return at <= 0 ? count - 1 : at - 1;
    return at < 0 || at >= count - 1 ? 0 : at + 1;
}

bool AskAlarmsOn(HWND owner, bool on) {
    if (on) return true;
    // A yes is only returned; no setting is changed here.
    return MessageBoxA(owner, "预警功能已禁用。要启用吗?  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}
