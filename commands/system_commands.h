// The rules of the main window's system and tools menus: the captions of "系统" as it opens, the next colour scheme
// of the "显示风格" button, the next page of the page cycle, and the alarm switch asked for before an alarm window.
#pragma once

#include <string>
#include <vector>

#include "win32/wintypes.h"

// "断开连接(&D)" while both clients exist, else "连接主站(&C)".
const char* ConnectItemCaption(bool infoClient, bool realtimeClient);
// "窗口还原" on a zoomed page, else "窗口放大", with the key text of the cell zoom command.
std::string ZoomItemCaption(bool zoomed);
// The scheme after the current one, 0 after the highest; -1 when fewer than two schemes are offered.
int NextColorScheme(int current, int highest, int offered);
// The page after the current one in the page list (before it when back), the first (last) from a page the list
// does not hold; paths compared without case. -1 with an empty list.
int NextPagePosition(const std::vector<std::string>& pages, const std::string& current, bool back);
// With the alarms off the user is asked to turn them on; true when they are on afterwards.
bool AskAlarmsOn(HWND owner, bool on);
