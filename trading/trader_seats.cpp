// Trading seats read from the shipped TraderSeat.ini, the choice kept in the user's copy.
#include "trading/trader_seats.h"

#include <cstdio>

#include "core/config_manager.h"
#include "marketdata/safe_name.h"
#include "win32/fileapi.h"

namespace {

// Turns the seat list of the configuration into records and answers by index which library a seat
// loads and which settings file it brings. Load must run before the lookups, as they search the
// list it fills. The user's choice is stored as a seat id and translated to an index when read. An
// index of -1, meaning no choice, can be passed on: the library lookup then gives the default and
// the file copy does nothing.
constexpr const char* kSeatFile = "..\\cfg\\consign.ini";

// Keeps empty fields and trims nothing: "a,,b" gives three fields, "a," gives two and an empty
// value gives one empty field. The result therefore has at least one entry.
std::vector<std::string> SplitFields(const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

}  // namespace

TraderSeatMgr* TraderSeatMgr::Instance() {
    static TraderSeatMgr* instance = new TraderSeatMgr;
    return instance;
}

int TraderSeatMgr::Load() {
    // Parsing only appends, so without this a second Load would list each seat twice.
    Clear();
    ParseSeatList();
    return 1;
}

void TraderSeatMgr::ParseSeatList() {
    ConfigureMgr* cfg = ConfigureMgr::Instance();
    for (const std::string& key : cfg->GetKeyNames(CFG_TRADERSEAT, "SeatList", "", true)) {
        std::vector<std::string> f = SplitFields(cfg->GetString(CFG_TRADERSEAT, "SeatList", key, "", true));
        // Three fields would leave the seat without its configuration file: skipped like two.
        if (f.size() < 4) continue;
        // The names become paths: a separator or ".." could load or copy a file outside the program's folders.
        if (!IsPlainFileName(f[2].c_str()) || !IsPlainFileName(f[3].c_str())) continue;
        seats_.push_back({f[0], f[1], f[2], f[3]});
    }
}

std::vector<std::string> TraderSeatMgr::GetSeatNames() const {
    std::vector<std::string> names;
    for (const auto& s : seats_) names.push_back(s.seatName);
    return names;
}

std::string TraderSeatMgr::GetSeatLibrary(int index) const {
    if (index < 0 || index >= Count()) return kDefaultTraderLibrary;
    return seats_[size_t(index)].libraryFile;
}

int TraderSeatMgr::ApplySeatFile(int index) const {
    if (index < 0 || index >= Count()) return 0;
    std::string from = "..\\cfg\\" + seats_[size_t(index)].configFile;
    // FALSE lets the copy replace the file of the seat applied before. The result is 1 even when
    // the copy fails; 0 speaks only of the index.
    if (!CopyFileA(from.c_str(), kSeatFile, FALSE)) RemoveSeatFile();
    return 1;
}

void TraderSeatMgr::RemoveSeatFile() const {
    DeleteFileA(kSeatFile);
}

int TraderSeatMgr::GetSelectedSeat() const {
    // An id that is no longer in the list ends in -1, and of two seats with the same id the first
    // is found.
    std::string id = ConfigureMgr::Instance()->GetString(CFG_TRADERSEAT, "User", "SelectSeat", "");
    for (int i = 0; i < Count(); ++i)
        if (seats_[size_t(i)].seatId == id) return i;
    return -1;
}

bool TraderSeatMgr::SetSelectedSeat(int index) const {
    if (index < 0 || index >= Count()) return false;
    // The id is stored rather than the index, so the choice still holds when seats are added or
    // reordered. Neither the settings file is copied nor the library bound here.
    ConfigureMgr::Instance()->WriteString(CFG_TRADERSEAT, "User", "SelectSeat", seats_[size_t(index)].seatId);
    return true;
}
