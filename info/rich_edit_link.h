// Links in the read-only texts of the information windows: a left click on a link the rich edit detected opens it in
// the web browser.
#pragma once

#include <string>

#include "win32/wintypes.h"

struct ENLINK;

// The longest link text opened, in characters (one less than the buffer).
constexpr int kRichLinkLimit = 512;

// Answers the rich edit's EN_LINK notification: only a left-button press acts; a link of kRichLinkLimit characters
// or more is refused with "链接地址太长。  ", one that no browser opens with "无法启动浏览器。  ". Always handled.
void OnRichEditLink(HWND owner, const ENLINK& link);

// Opens a web or mail address: IEXPLORE.EXE with it, else the address itself. Anything but http, https and mailto
// is refused, since a text from a file or a server could otherwise name a program. False when nothing opened.
bool OpenWebAddress(const std::string& address);
