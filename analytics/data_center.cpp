// The data center registry.
#include "analytics/data_center.h"

#include <new>

#include "analytics/options_data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "core/window_messages.h"
#include "win32/winuser.h"

namespace {

// Keeps the process-wide registry that hands out one center per type and makes a center when a
// type is first asked for. Lookups and rebuilds both go through CreateCenter, which enters the new
// center in the map but leaves it uninitialised. Reload empties the map, makes both centers and
// then fills them, all under one hold of the lock.
DataCenter* gRegistry = nullptr;

}  // namespace

DataCenter* GetDataCenter() {
    if (!gRegistry) gRegistry = new DataCenter;
    return gRegistry;
}

CommonDataCenter* GetCenterByType(DataCenter* registry, uint8_t type) {
    if (!registry) return nullptr;
    MyLock hold(registry->lock_, 1);
    auto it = registry->centers_.find(type);
    if (it != registry->centers_.end() && it->second) return it->second;
    return registry->CreateCenter(type);
}

DataCenter::~DataCenter() {
    Clear();
}

CommonDataCenter* DataCenter::CreateCenter(uint8_t type) {
    MyLock hold(lock_, 1);
    CommonDataCenter* center = nullptr;
    if (type == kOptionsDataCenter)
        center = new OptionsDataCenter;
    else if (type == kSBStockDataCenter)
        center = new SBStockDataCenter;
    if (center) centers_[type] = center;
    return center;
}

int DataCenter::Reload(HWND window) {
    MyLock hold(lock_, 1);
    if (window) PostMessageA(window, WM_DATACENTER_INIT, 0, 0);
    Clear();
    CreateCenter(kOptionsDataCenter);
    CreateCenter(kSBStockDataCenter);
    // Both centers are entered before either is initialised, so a lookup made during Init finds
    // the existing entry instead of making a second center.
    for (auto& entry : centers_)
        if (entry.second) entry.second->Init(window);
    return 1;
}

void DataCenter::Clear() {
    MyLock hold(lock_, 1);
    for (auto& entry : centers_) {
        delete entry.second;
        entry.second = nullptr;
    }
    centers_.clear();
}

void DataCenter::FreeInstance() {
    delete gRegistry;
    gRegistry = nullptr;
}
