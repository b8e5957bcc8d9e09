// The addresses the terminal hands to the desktop to open.
#pragma once

#include <string>

// Only web and mail addresses with something after the scheme: a link or a configured address naming a program or
// a file would run it.
bool OpenableAddress(const std::string& address);
// The same rule for a place that opens web pages only.
bool WebAddress(const std::string& address);
// A web or mail address opened in the browser (IEXPLORE.EXE with the address, else the address itself); false when
// neither starts. Anything but http, https and mailto is refused: it would run a program or open a file.
bool OpenAddress(const std::string& address);
