// The board's settings read once per layout into memory.
#include "board/board_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/gui_thread.h"
#include "win32/profile.h"

namespace {

// The sections' keys fold case as the profile functions do.
std::string Folded(std::string_view key) {
    std::string out(key);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Each "key=value" line of the section, in order; a key given twice keeps its first value, as a read of it would.
std::unordered_map<std::string, std::string> Section(const char* section, const char* file) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        // A return of size - 2 means the section was cut, so the buffer grows fourfold from 64 KB
        // and the section is read again, up to 16 MB, where the loop takes what it got.
        const DWORD n = GetPrivateProfileSectionA(section, buffer.data(), DWORD(buffer.size()), file);
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
        buffer.assign(buffer.size() * 4, '\0');
    }
    std::unordered_map<std::string, std::string> out;
    // The buffer holds zero-terminated lines one after another; an empty one ends the list.
    for (const char* p = buffer.data(); *p; p += strlen(p) + 1) {
        const std::string_view line(p);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Only the first '=' splits the line, so a value may contain more of them.
        std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // One pair of enclosing quotes goes, as in a value read alone.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        out.emplace(Folded(key), std::string(value));
    }
    return out;
}

// The loaded flag tells settings never read from settings read and found empty, so an empty
// section does not cause a new read at each lookup.
struct Settings {
    bool loaded = false;
    std::unordered_map<std::string, std::string> titles, taxRates;
};

Settings& Current() {
    static Settings settings;
    return settings;
}

// Reads the files at the first lookup only; later changes in them show after the next
// LoadBoardSettings.
const Settings& Loaded() {
    Settings& s = Current();
    if (!s.loaded) LoadBoardSettings();
    return s;
}

}  // namespace

// Replaces both maps, so a reference that BoardTitleOverride returned earlier must not be used
// after this call.
void LoadBoardSettings() {
    AssertGuiThread();
    Settings& s = Current();
    s.titles = Section("MARKET", "..\\cfg\\usersetting.ini");
    s.taxRates = Section("TAXRATE", "..\\cfg\\CustomColumn.ini");
    s.loaded = true;
}

// The key joins market id and column: market 7, column 12 looks up "7_12". Without an entry the
// reference goes to a static empty string, which outlives the call.
const std::string& BoardTitleOverride(uint16_t marketId, int column) {
    static const std::string none;
    char key[32];
    snprintf(key, sizeof key, "%u_%d", unsigned(marketId), column);
    const auto& titles = Loaded().titles;
    const auto it = titles.find(key);
    return it == titles.end() ? none : it->second;
}

double BoardTaxRate(const char* code) {
    if (!code) return 1.0;
    const auto& rates = Loaded().taxRates;
    // Folded like the stored keys, so the case of the code's letters does not matter.
    const auto it = rates.find(Folded(code));
    if (it == rates.end()) return 1.0;
    const double rate = atof(it->second.c_str());
    return std::isfinite(rate) ? rate : 1.0;
}
