// A runtime tree with the trading libraries laid into its program folder, a window that keeps the broker library's
// events, and the paper account.
#pragma once

#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/window_messages.h"
#include "testing/harness.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"
#include "win32/win32.h"

namespace tradingtest {

namespace fs = std::filesystem;

// Copies a built library into the program folder under the name the program opens ("kcore.so" …).
inline void Install(const vxtest::RuntimeTree& tree, const std::string& built, const std::string& as) {
    fs::copy_file(built, fs::path(tree.Program()) / as, fs::copy_options::overwrite_existing);
}
inline std::string Variant(const char* target) {
    return std::string(VX_SIMTRADER_VARIANTS_DIR) + "/" + target + ".so";
}

// One event as the window got it, the record's bytes copied before it went back to the library.
struct TradeEvent {
    int code;
    int status;
    LPARAM lParam;
    std::string bytes;
};

inline std::vector<TradeEvent>& Events() {
    static std::vector<TradeEvent> events;
    return events;
}

// Record sizes by event code, for copying; texts are copied to their zero.
inline size_t RecordSize(int code) {
    switch (code) {
        case 8:
            return 96;
        case 9:
            return 292;
        case 11:
        case 16:
        case 17:
            return 136;
        case 12:
        case 22:
            return 136;
        case 13:
        case 21:
            return 244;  // the default flavour's packed order; the full one of FORLINK and WXBXG is longer
        case 15:
            return 40;
        default:
            return 0;
    }
}

inline LRESULT CALLBACK EventProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_TRADE_EVENT) return DefWindowProcA(hwnd, msg, wp, lp);
    TradeEvent e{LOWORD(wp), HIWORD(wp), lp, {}};
    if (TradeEventCarriesRecord(wp, lp)) {
        const size_t size = RecordSize(e.code);
        const char* p = reinterpret_cast<const char*>(lp);
        if (e.code == 10) {
            // The funds record: a path, two doubles after its zero, then the safety rate text.
            const size_t path = strlen(p) + 1;
            e.bytes = std::string(p, path + 16) + std::string(p + path + 16);
        } else {
            e.bytes = size ? std::string(p, size) : std::string(p);
        }
        if (TraderApi.TraderDllFree) TraderApi.TraderDllFree(reinterpret_cast<void*>(lp));
    }
    Events().push_back(e);
    return 0;
}

class EventWindow : public vxtest::TradeFrameStandIn {
  public:
    EventWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = EventProc;
        wc.lpszClassName = "VxTradeEvents";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "VxTradeEvents", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        Events().clear();
    }
    ~EventWindow() override { DestroyWindow(window_); }
    HWND FrameWindow() const override { return window_; }

  private:
    HWND window_;
};

// The seat file of the shipped copy.
inline void WriteSeats(const vxtest::RuntimeTree& tree, const std::string& seatList) {
    tree.WriteFile("vexa/cfg/TraderSeat.ini", "[SeatList]\r\n" + seatList);
}

inline void WriteAccount(const vxtest::RuntimeTree& tree, const char* id, const char* password, double funds) {
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(
        crypto_pwhash_str(hash, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
    tree.WriteFile("vexa/program/simtrader.acc",
                   std::string(id) + "\t" + hash + "\t" + std::to_string(funds) + "\t模拟账户\n");
}

// Unloads a library the earlier tests loaded, so a test can find it missing.
inline void Unload(const char* name) {
    for (int i = 0; i < 16; ++i) {
        HMODULE m = GetModuleHandleA(name);
        if (!m) return;
        FreeLibrary(m);
    }
}

// The paper broker laid out as shipped, with the libraries it loads, the seat file and account 8001.
inline void LayPaperBroker(const vxtest::RuntimeTree& tree) {
    Install(tree, VX_KCORE_SO, "kcore.so");
    Install(tree, VX_DIZIDERE_SO, "dizidere.so");
    Install(tree, std::string(VX_SIMTRADER_DIR) + "/simtrader.so", "simtrader.so");
    std::filesystem::copy_file(vxtest::ProjectRoot() + "/dist/cfg/TraderSeat.ini", tree.Cfg() + "/TraderSeat.ini");
    WriteAccount(tree, "8001", "paper-pass", 1000000);
}

// The texts of a trade log's records of one code, each closed by ';'.
inline std::string LoggedTexts(const std::string& log, int code) {
    const std::string mark = "|" + std::to_string(code) + "|";
    std::string texts;
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find("\r\n", at);
        const std::string line = log.substr(at, end - at);
        const size_t bar = line.find('|');
        if (bar != std::string::npos && line.compare(bar, mark.size(), mark) == 0)
            texts += line.substr(bar + mark.size()) + ";";
        at = end == std::string::npos ? log.size() : end + 2;
    }
    return texts;
}

}  // namespace tradingtest
