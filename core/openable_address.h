// The addresses the terminal hands to the desktop to open.
#pragma once

#include <string>

// Only web and mail addresses with something after the scheme: a link or a configured address naming a program or
// a file would run it.
bool OpenableAddress(const std::string& address);
// The same rule for a place that opens web pages only.
bool WebAddress(const std::string& address);
