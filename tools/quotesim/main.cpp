// The quotesim program: serves the info and real-time channels and the account server on 127.0.0.1 at the default
// ports until killed, saying "quotesim: ready" on its output once all three listen (and ending with 1 when one
// cannot). The system files of a start-up come from --serve-dir (the shipped settings) and from the
// synthetic market.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "tools/quotesim/account_server.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

int main(int argc, char** argv) {
    quotesim::Options options;
    options.infoPort = quotesim::kDefaultInfoPort;
    options.realtimePort = quotesim::kDefaultRealtimePort;
    quotesim::AccountServer accounts;
    quotesim::FeedOptions feedOptions;
    // The live feed runs on the wall clock in China time.
    const time_t chinaNow = time(nullptr) + 8 * 3600;
    tm parts;
    gmtime_r(&chinaNow, &parts);
    feedOptions.date = uint32_t((parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday);
    feedOptions.time = uint32_t(parts.tm_hour * 10000 + parts.tm_min * 100 + parts.tm_sec);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--serve-dir" && i + 1 < argc) {
            options.serveDir = argv[++i];
        } else if (arg == "--rate" && i + 1 < argc && atoi(argv[i + 1]) > 0) {
            feedOptions.recordsPerSecond = atoi(argv[++i]);
        } else if (arg == "--account" && i + 1 < argc && strchr(argv[i + 1], '=')) {
            std::string account = argv[++i];
            size_t equals = account.find('=');
            accounts.AddAccount(account.substr(0, equals), account.substr(equals + 1));
        } else {
            fprintf(stderr,
                    "usage: quotesim [--serve-dir <shipped settings folder>] [--account <user>=<password>]... "
                    "[--rate <records a second>]\n");
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    // Blocked before the serving thread starts, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    quotesim::QuoteSim sim;
    if (!sim.Start(options)) {
        fprintf(stderr, "quotesim: cannot listen on 127.0.0.1 ports %u and %u\n", options.infoPort,
                options.realtimePort);
        return 1;
    }
    auto catalog = std::make_shared<quotesim::DownloadCatalog>();
    const auto served = quotesim::AddSystemFiles(*catalog, sim.Market(), options.serveDir);
    bool shipped = false;
    for (const std::string& name : served) shipped = shipped || name.find("_option.xml") == std::string::npos;
    if (!options.serveDir.empty() && !shipped)
        fprintf(stderr, "quotesim: no system file found in %s\n", options.serveDir.c_str());
    quotesim::ServeDownloads(sim, catalog);
    quotesim::RealtimeFeed feed(sim.Market(), feedOptions);
    feed.Serve(sim);
    if (!accounts.Start(quotesim::kDefaultAccountPort)) {
        // Whatever holds the port would answer the terminal's logins in the simulator's place.
        fprintf(stderr, "quotesim: cannot listen on 127.0.0.1 port %u for the account server\n",
                quotesim::kDefaultAccountPort);
        feed.Stop();
        sim.Stop();
        return 1;
    }
    // The line a starter waits for: every port is the simulator's own from here on.
    printf("quotesim: ready\n");
    fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    accounts.Stop();
    feed.Stop();
    sim.Stop();
    return 0;
}
