// The registry of the live info client.
#include "marketdata/info_client.h"

namespace {
InfoClientRequests* liveClient = nullptr;
}

InfoClientRequests* GetInfoClient() {
    return liveClient;
}

void SetInfoClient(InfoClientRequests* client) {
    liveClient = client;
}

void DestroyInfoClient() {
    InfoClientRequests* client = liveClient;
    liveClient = nullptr;
    delete client;
}
