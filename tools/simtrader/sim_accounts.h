// The paper broker's accounts file: one line per account (id, password hash, funds, name, tab-separated), and each
// account's book after it in lines that begin "@id". Owner-only, and rewritten whole through a temporary file so a
// crash leaves the old file or the new one.
#pragma once

#include <string>

#include "tools/marketgen/trading_day.h"

namespace simtrader {

struct AccountLine {
    std::string id, hash, name;
    double funds = 0;
};

bool FindAccount(const std::string& path, const std::string& id, AccountLine& out);
// The account's book lines, without their "@id\t".
std::string AccountBook(const std::string& path, const std::string& id);
// Writes the account's book in place of its old one and, when hash is not empty, its new password hash; other
// accounts' lines stay as they are. False with the reason when the file could not be written (it is then unchanged).
bool WriteAccount(const std::string& path, const std::string& id, const std::string& hash, const std::string& book,
                  std::string& error);

// The trading day a moment of local time belongs to, as the quote simulator keeps it.
using marketgen::TradingDayOf;

// A text on one line of the book and back.
std::string Escape(const std::string& text);
std::string Unescape(const std::string& text);

}  // namespace simtrader
