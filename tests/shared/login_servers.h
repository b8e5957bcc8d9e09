// The two servers a login talks to: the quote simulator and the account server, both knowing the test account
// trader01/pw123, the version check answered, and the simulator's realtime port written where the program reads it.
#pragma once

#include <string>

#include "mainframe/server_list.h"
#include "net/frame_header.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"

struct LoginServers {
    quotesim::QuoteSim sim;
    quotesim::AccountServer accounts;

    // False when either server cannot start.
    bool Start() {
        using quotesim::Channel;
        quotesim::Options options;
        options.login.accounts["trader01"] = "pw123";
        if (!sim.Start(options)) return false;
        sim.OnRequest(Channel::Info, kFrameVersionCheck, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
            s.SendReply(ch, kFrameVersionCheck, std::string(4, '\0'), false, c);
        });
        if (!accounts.Start()) return false;
        accounts.AddAccount("trader01", "pw123");
        WritePrivateProfileStringA("Server", "Port2", std::to_string(sim.Port(Channel::Realtime)).c_str(),
                                   kProgramServerIni);
        return true;
    }
    void Stop() {
        sim.Stop();
        accounts.Stop();
    }
};
