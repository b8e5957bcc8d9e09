// The statement page's step engine (XPButton19, 确认): after the login, the broker's notice file, the trading
// system's notice and the last day's statement to confirm, each in turn by the page tag; on the order-script log
// page the button leaves the page or stops the scripts.
#pragma once

#include <filesystem>
#include <string>

class AutoOrders;
class TradeEventsView;
class TradeFrame;
class TradeLabelsView;
class TradeLog;
struct TradeSession;

// What the statement page steps through: the session's page, the frame's views, the order scripts it may stop and
// the log that records it; the trading lock as the area keeps it.
struct SettlementParts {
    TradeSession& session;
    TradeEventsView& view;
    TradeLabelsView& labels;
    TradeFrame& frame;
    AutoOrders& scripts;
    TradeLog& log;
    const bool& tradingLocked;
};

// One step of the statement page by the trading page: the login's notices and statement, and the order scripts' log;
// any other page does nothing.
void SettlementPageStep(const SettlementParts& area);

// A text file as the statement page shows it: at most a few megabytes, cut at its first zero byte.
bool ReadShownText(const std::filesystem::path& file, std::string& text);

// The file a path of the library names, when it lies in the program folder (where the libraries are laid): any
// other file is neither read nor deleted.
bool InProgramFolder(const std::string& path, std::filesystem::path& file);
