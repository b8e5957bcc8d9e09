// The trading seats of TraderSeat.ini: which broker library each seat loads and which configuration file it brings
// as "..\cfg\consign.ini", and the user's choice among them.
#pragma once

#include <string>
#include <vector>

struct SeatBaseCfg {
    std::string seatId;
    std::string seatName;
    std::string libraryFile;
    std::string configFile;  // under ..\cfg\.
};

// The library bound when no seat applies.
inline constexpr const char* kDefaultTraderLibrary = "SfitTrader.dll";

class TraderSeatMgr {
  public:
    static TraderSeatMgr* Instance();

    // Clear, then ParseSeatList; 1.
    int Load();
    void Clear() { seats_.clear(); }
    // The seats of section SeatList of the shipped copy, in key order. A value needs four fields (more are
    // ignored); a library or configuration name that is not a plain file name makes no seat.
    void ParseSeatList();

    int Count() const { return int(seats_.size()); }
    const std::vector<SeatBaseCfg>& Seats() const { return seats_; }
    std::vector<std::string> GetSeatNames() const;
    // The seat's library; the default library for an index out of range.
    std::string GetSeatLibrary(int index) const;
    // Copies the seat's configuration file over ..\cfg\consign.ini: 0 for an index out of range, else 1. A copy
    // that fails removes consign.ini, so the trading area reads its defaults rather than the last seat's keys.
    int ApplySeatFile(int index) const;
    void RemoveSeatFile() const;
    // The index of the seat whose id is User/SelectSeat exactly, or -1.
    int GetSelectedSeat() const;
    bool SetSelectedSeat(int index) const;

  private:
    TraderSeatMgr() = default;
    std::vector<SeatBaseCfg> seats_;
};
