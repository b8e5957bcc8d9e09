// The registry of the live info client.
#include "marketdata/info_client.h"

#include <gtest/gtest.h>

namespace {

// Adds one to the caller's counter when it is destroyed, which lets a test see a deletion after
// the object is gone. The requests are stubs, there only because the interface demands them; the
// counter must outlive the client.
class CountedClient : public InfoClientRequests {
  public:
    explicit CountedClient(int* deleted) : deleted_(deleted) {}
    ~CountedClient() override { ++*deleted_; }
    int DownloadNameTableHeads(int) override { return 0; }
    int DownloadNameTable(int) override { return 0; }
    int DownloadFinanceTable(int) override { return 0; }
    int DownloadBondValues(int) override { return 0; }
    void RequestTicks(int, int, int) override {}
    void RequestTickDetail(int, int, int, int) override {}
    void RequestTrend(int, int, int) override {}
    void RequestHistoryTrend(int, int, PackedDateTime, int) override {}
    void RequestHistoryBars(int, int, int, int, int, int, int) override {}

  private:
    int* deleted_;
};

// DestroyInfoClient must both delete the client and clear the registry: if the pointer stayed, the
// second call would delete the same object again. The first check needs earlier tests to have left
// no client registered.
TEST(InfoClientRegistry, DestroyDeletesTheLiveClientAndLeavesNone) {
    int deleted = 0;
    EXPECT_EQ(GetInfoClient(), nullptr);
    SetInfoClient(new CountedClient(&deleted));
    ASSERT_NE(GetInfoClient(), nullptr);
    DestroyInfoClient();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(GetInfoClient(), nullptr);
    DestroyInfoClient();  // nothing left to delete
    EXPECT_EQ(deleted, 1);
}

}  // namespace
