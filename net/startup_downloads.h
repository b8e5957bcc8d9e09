// Helpers of the start-up downloads that the asynchronous replies share: the test of file names from the server,
// the merge of bond records by market and code, and the finishing of a downloaded name table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TMarketData;

constexpr int kNameTableHeadSize = 14;
constexpr int kMarketHeadSize = 19;
constexpr int kBondInfoFileRecord = 117;
constexpr int kBondValueFileRecord = 59;
constexpr const char* kBondsInfoPath = "..\\cfg\\BondsInfo.dat";
constexpr const char* kBondValuePath = "..\\cfg\\BondValue.dat";

// A file name from a server list or reply: a plain name without separators, "..", a colon or control characters.
bool IsSafeServerFileName(const char* name);

// Merges count records of recordSize bytes (key: i16 market id at 0 and the code text at 2) into the file: a
// record whose key is already there replaces it in place, others are appended. Without keepFile the file is made
// from these records alone. Written whole; false when the file could not be written.
bool MergeBondRecords(const char* path, const char* records, size_t count, size_t recordSize, bool keepFile = true);

// The market's name-table file path of that kind ("nametbl", "codetemp", "nametble", "ntblhead"); empty when the
// market's folder or extension cannot be used.
std::string MarketTableFile(const TMarketData& market, const char* kind);

// Gives the first count entries of the market's name array their market index and own index and cuts the
// trailing blanks of code and name, then makes count the market's instrument count.
void FinishNameEntries(TMarketData& market, int count);

// Matches 42-byte {code, extra code} entries against the market's instruments and stores the extra codes.
void TakeExtraCodes(TMarketData& market, const char* entries, int count);
