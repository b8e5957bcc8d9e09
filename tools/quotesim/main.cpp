// The quotesim program: serves the info and real-time channels and the account server on 127.0.0.1 at the default
// ports until killed, saying "quotesim: ready" on its output once all three listen (and ending with 1 when one
// cannot). The system files of a start-up come from --serve-dir (the shipped settings) and from the
// synthetic market, which also gives the exchanges' blocks.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "tools/quotesim/account_server.h"
#include "tools/quotesim/day_serving.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

using Accounts = std::map<std::string, std::string>;

// "user=password" entries, separated by line ends or ';'; false on an entry without its '='.
bool ParseAccounts(const std::string& text, Accounts& accounts) {
    std::string entry;
    std::istringstream in(text);
    while (std::getline(in, entry)) {
        std::istringstream parts(entry);
        for (std::string one; std::getline(parts, one, ';');) {
            while (!one.empty() && (one.back() == '\r' || one.back() == ' ')) one.pop_back();
            if (one.empty() || one[0] == '#') continue;
            const size_t equals = one.find('=');
            if (equals == 0 || equals == std::string::npos) return false;
            accounts[one.substr(0, equals)] = one.substr(equals + 1);
        }
    }
    return true;
}

// The test accounts' file holds passwords: it must be the user's own and readable by nobody else.
bool ReadAccountFile(const char* path, Accounts& accounts) {
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "quotesim: cannot read the account file %s\n", path);
        return false;
    }
    if ((st.st_mode & 077) != 0 || st.st_uid != geteuid()) {
        fprintf(stderr, "quotesim: the account file %s must be yours with mode 0600\n", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !ParseAccounts(text.str(), accounts)) {
        fprintf(stderr, "quotesim: the account file %s holds an entry that is not user=password\n", path);
        return false;
    }
    return true;
}

// The account the shipped settings give the account library, which it logs in to the info server with; its name.
std::string AddBridgeAccount(const std::string& serveDir, Accounts& accounts) {
    if (serveDir.empty()) return {};
    std::ifstream in(serveDir + "/usersetting.ini", std::ios::binary);
    std::string line, section, user, password;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] == '[') {
            section = line;
        } else if (section == "[UserInfo]") {
            if (line.rfind("BridgeUser=", 0) == 0) user = line.substr(11);
            if (line.rfind("BridgePassword=", 0) == 0) password = line.substr(15);
        }
    }
    if (!user.empty()) accounts[user] = password;
    return user;
}

}  // namespace

int main(int argc, char** argv) {
    quotesim::Options options;
    options.infoPort = quotesim::kDefaultInfoPort;
    options.realtimePort = quotesim::kDefaultRealtimePort;
    quotesim::AccountServer accounts;
    Accounts testAccounts;
    quotesim::FeedOptions feedOptions;
    // The live feed runs on the wall clock in China time; the market and its history are its trading day's, as the
    // paper broker keeps it, so the live bars follow it (set at each start, see DayServing).
    // A new real-time message (and its pop-up) every that many seconds; 0: the three of the start alone.
    int messageEvery = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--serve-dir" && i + 1 < argc) {
            options.serveDir = argv[++i];
        } else if (arg == "--rate" && i + 1 < argc && atoi(argv[i + 1]) > 0) {
            feedOptions.recordsPerSecond = atoi(argv[++i]);
        } else if (arg == "--message-every" && i + 1 < argc && atoi(argv[i + 1]) > 0) {
            messageEvery = atoi(argv[++i]);
        } else if (arg == "--account-file" && i + 1 < argc) {
            if (!ReadAccountFile(argv[++i], testAccounts)) return 2;
        } else {
            fprintf(stderr,
                    "usage: quotesim [--serve-dir <shipped settings folder>] [--account-file <file, mode 0600>] "
                    "[--rate <records a second>] [--message-every <seconds>]\n"
                    "--rate: that many quote records a second for each subscribed terminal, in ten pushes "
                    "(default 200), or all its contracts give when fewer: a contract outside its sessions sends its "
                    "quote once, a future two snapshots a second.\n"
                    "The test accounts (user=password, ';' between) come from VX_SIM_ACCOUNT or the file, never "
                    "from the command line, which every local user can read.\n");
            return 2;
        }
    }
    if (const char* fromEnvironment = getenv("VX_SIM_ACCOUNT")) {
        if (!ParseAccounts(fromEnvironment, testAccounts)) {
            fprintf(stderr, "quotesim: VX_SIM_ACCOUNT holds an entry that is not user=password\n");
            return 2;
        }
        unsetenv("VX_SIM_ACCOUNT");
    }
    // The account server checks the test accounts; the info server takes them and the account library's own.
    for (const auto& [user, password] : testAccounts) accounts.AddAccount(user, password);
    options.login.accounts = testAccounts;
    // The library's own info login serves the user the account server verified.
    options.login.libraryAccount = AddBridgeAccount(options.serveDir, options.login.accounts);
    options.library = &accounts;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    // Blocked before the serving thread starts, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto messages = std::make_shared<quotesim::MessageSchedule>(messageEvery);
    feedOptions.messages = messages;
    // The day's market, files and feed; a new trading day starts them again on the same ports.
    quotesim::DayServing serving({options, feedOptions, {}});
    if (!serving.Start()) {
        fprintf(stderr, "quotesim: cannot listen on 127.0.0.1 ports %u and %u\n", options.infoPort,
                options.realtimePort);
        return 1;
    }
    bool shipped = false;
    for (const std::string& name : serving.Served()) shipped = shipped || name.find("_option.xml") == std::string::npos;
    if (!options.serveDir.empty() && !shipped)
        fprintf(stderr, "quotesim: no system file found in %s\n", options.serveDir.c_str());
    if (!accounts.Start(quotesim::kDefaultAccountPort)) {
        // Whatever holds the port would answer the terminal's logins in the simulator's place.
        fprintf(stderr, "quotesim: cannot listen on 127.0.0.1 port %u for the account server\n",
                quotesim::kDefaultAccountPort);
        serving.Stop();
        return 1;
    }
    // The line a starter waits for: every port is the simulator's own from here on.
    printf("quotesim: ready\n");
    fflush(stdout);
    const timespec second{1, 0};
    for (;;) {
        if (sigtimedwait(&signals, nullptr, &second) > 0) break;
        const int day = serving.TradingDay();
        if (!serving.FollowClock()) {
            fprintf(stderr, "quotesim: cannot listen again on 127.0.0.1 ports %u and %u for the new trading day\n",
                    options.infoPort, options.realtimePort);
            accounts.Stop();
            return 1;
        }
        if (serving.TradingDay() != day) {
            printf("quotesim: trading day %d\n", serving.TradingDay());
            fflush(stdout);
        }
    }
    accounts.Stop();
    serving.Stop();
    return 0;
}
