// The ranking results' folder and the registered delivery of the page.
#include "net/ranking_delivery.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "core/dir_helpers.h"
#include "core/user_path.h"

// Keeps the folder for ranking files and an atomic pointer to the registered delivery, which is
// stored without taking ownership.
char TempFolder[240] = {};

namespace {
std::atomic<RankingDelivery*> registered{nullptr};
}

bool SetPrivateTempFolder() {
    std::string folder = std::string(UserPath) + "temp\\";
    TempFolder[0] = '\0';
    // The size test leaves room for the terminator: 239 characters fit, 240 do not. An empty user
    // path would give a relative folder.
    if (folder.size() >= sizeof TempFolder || !*UserPath || !EMakeDirPath(folder.c_str()) ||
        !EIsDirectory(folder.c_str()))
        return false;
    snprintf(TempFolder, sizeof TempFolder, "%s", folder.c_str());
    return true;
}

RankingDelivery* GetRankingDelivery() {
    return registered.load();
}
void SetRankingDelivery(RankingDelivery* delivery) {
    registered.store(delivery);
}
