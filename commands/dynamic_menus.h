// The rules of the menus built at run time: the web menus of the settings and the trading programs of
// ..\cfg\Trading.ini, with what their items start; and the sibling tools of the tools menu.
#pragma once

#include <string>
#include <vector>

#include "win32/wintypes.h"

// The menus' numbers of the web menus, 1 to 6.
constexpr int kWebMenus = 6;

// One item of a web menu: its caption (the text before the first ":") and its address (the rest; empty when the
// value holds no ":", and then the item opens nothing).
struct WebEntry {
    std::string caption;
    std::string address;
};
// The entries of web menu m (1..6) from section WEB of usersetting.ini: keys Web<m><n> from n = 1 until the first
// empty value, each value read as 255 bytes at most.
std::vector<WebEntry> ReadWebMenu(int menu);
// The address of the item with that Tag (entry number - 1) of web menu m, read again as 511 bytes at most; empty
// when there is none.
std::string WebAddress(int menu, int tag);
// The address in the browser, else handed to the desktop; only web and mail addresses. False (after telling the
// user "无法启动浏览器。  ") when neither started.
bool OpenWebAddress(HWND owner, const std::string& address);

// One item of the trading menu: its caption and Tag (program index + 1).
struct TradingProgramItem {
    std::string caption;
    int tag;
};
// The programs named in section CONSIGN of ..\cfg\Trading.ini (indexes 0 to 3); the first names show the key text of
// their hot key: index 0 that of "第三方交易" with the broker library bound, else that of "网上交易"; index 1 that of
// "第三方交易" only without the broker library.
std::vector<TradingProgramItem> ReadTradingPrograms(bool brokerBound);
// The caption of a program item: the name padded with blanks to 12 bytes (one blank past 11) before the key text.
std::string TradingProgramCaption(const std::string& name, const char* keyText);
// Starts the program of the index (Exe<index>) in its own folder; an empty entry starts nothing. A path that cannot
// be made absolute within 259 bytes, or a program that does not start, is reported with its name.
void StartTradingProgram(HWND owner, int index);

// The sibling tools, each reported by its own message when it does not start.
void StartCalculator(HWND owner);
void StartNetworkProbe(HWND owner);
void StartUpdater(HWND owner);
