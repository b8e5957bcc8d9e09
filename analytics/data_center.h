// The data center registry: one center per type (the option contract index, the status-bar stock rows), created
// on demand, rebuilt together after login and deleted at shutdown.
#pragma once

#include <cstdint>
#include <map>

#include "core/my_mutex.h"
#include "win32/wintypes.h"

using DataCenterType = uint32_t;
constexpr DataCenterType kOptionsDataCenter = 1;
constexpr DataCenterType kSBStockDataCenter = 2;

// A center of reference data derived from the market table and the files downloaded at login.
class CommonDataCenter {
  public:
    virtual ~CommonDataCenter() = default;
    // Rebuilds the whole content; with a window, the center posts its progress message to it.
    virtual int Init(HWND window) = 0;
};

class DataCenter {
  public:
    DataCenter() = default;
    ~DataCenter();
    DataCenter(const DataCenter&) = delete;
    DataCenter& operator=(const DataCenter&) = delete;

    // A new, empty center entered under its type; null (and no entry) for a type that has no center.
    CommonDataCenter* CreateCenter(uint8_t type);
    // Posts WM_DATACENTER_INIT 0, deletes every center, makes the two centers anew and initialises them in key
    // order. Always 1.
    int Reload(HWND window);
    // Deletes every center and empties the registry.
    void Clear();
    static void FreeInstance();

    size_t Count() const { return centers_.size(); }

  private:
    friend CommonDataCenter* GetCenterByType(DataCenter* registry, uint8_t type);
    // The reload runs on the login thread while the main thread may ask for a center; re-entrant, since the
    // option index reaches the registry again through the option calculator while it builds.
    MyMutex lock_;
    std::map<DataCenterType, CommonDataCenter*> centers_;
};

// The process-wide registry, created empty on first use.
DataCenter* GetDataCenter();
// The center of the type, created empty when it has none; null for a type other than 1 and 2.
CommonDataCenter* GetCenterByType(DataCenter* registry, uint8_t type);
