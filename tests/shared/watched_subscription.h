// The frame's real subscription, watched at the program's own real-time client: the client is never connected, so
// what a rebuild hands it stays in its list and nothing leaves the process.
#pragma once

#include "core/earray.h"
#include "marketdata/info_client.h"
#include "marketdata/stkptr.h"
#include "mainframe/tmframe.h"
#include "net/real_clnt.h"
#include "tests/shared/table_fixture.h"

namespace vxtest {

class WatchedSubscription {
  public:
    WatchedSubscription() : info_(new ScriptedClient(&log_)) {
        SetInfoClient(info_);
        Renew();
    }
    ~WatchedSubscription() {
        // The frame's close may have dropped them already.
        Drop();
        if (GetInfoClient() == info_) DestroyInfoClient();
    }
    WatchedSubscription(const WatchedSubscription&) = delete;
    WatchedSubscription& operator=(const WatchedSubscription&) = delete;

    // A complete rebuild first, so the client holds what the frame collects now: after it an incremental rebuild
    // finds nothing changed and sends nothing. With `anyRebuild` the held list keeps one more entry no rebuild
    // collects, so any rebuild after the mark sends.
    void Mark(TMFrame& frame, bool anyRebuild) {
        // An unconnected client keeps its unsent frames queued and refuses a send once they fill its buffer: each
        // rebuild watched goes to a fresh one.
        Renew();
        frame.UpdateSubscription(false);
        EArray<STKMS>* now = client_->Subscription;
        client_->Subscription = nullptr;
        Renew();
        client_->Subscription = now;
        held_ = now;
        if (held_ && anyRebuild) held_->Add(STKMS(250, 0));
    }
    // Whether a rebuild was handed to the client since the mark: a send replaces the held list with a new one.
    bool Sent() const { return GetRealClient() == client_ && client_->Subscription != held_; }

  private:
    void Drop() {
        if (client_ && GetRealClient() == client_) {
            SetRealClient(nullptr);
            delete client_;
        }
        client_ = nullptr;
    }
    void Renew() {
        Drop();
        client_ = new TRealDataClnt();
        SetRealClient(client_);
    }

    ScriptedClient::Log log_;
    ScriptedClient* info_;
    TRealDataClnt* client_ = nullptr;
    EArray<STKMS>* held_ = nullptr;
};

}  // namespace vxtest
