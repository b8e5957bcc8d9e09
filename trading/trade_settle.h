// The statement page's step engine (XPButton19, 确认): after the login, the broker's notice file, the trading
// system's notice and the last day's statement to confirm, each in turn by the page tag; on the order-script log
// page the button leaves the page or stops the scripts.
#pragma once

#include <filesystem>
#include <string>

class TradeArea;

// One step of the statement page by the trading page: the login's notices and statement, and the order scripts' log;
// any other page does nothing.
void SettlementPageStep(TradeArea& area);

// A text file as the statement page shows it: at most a few megabytes, cut at its first zero byte.
bool ReadShownText(const std::filesystem::path& file, std::string& text);

// The file a path of the library names, when it lies in the program folder (where the libraries are laid): any
// other file is neither read nor deleted.
bool InProgramFolder(const std::string& path, std::filesystem::path& file);
