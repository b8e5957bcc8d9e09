// The quotesim program: serves the info and real-time channels on 127.0.0.1 at the default ports until killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/quotesim/quote_sim.h"

int main(int argc, char** argv) {
    quotesim::Options options;
    options.infoPort = quotesim::kDefaultInfoPort;
    options.realtimePort = quotesim::kDefaultRealtimePort;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--serve-dir" && i + 1 < argc) {
            options.serveDir = argv[++i];
        } else {
            fprintf(stderr, "usage: quotesim [--serve-dir <runtime tree>]\n");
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
    int received = 0;
    sigwait(&signals, &received);
    sim.Stop();
    return 0;
}
