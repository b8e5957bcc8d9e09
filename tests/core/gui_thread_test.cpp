// The GUI thread's ownership check: the application's thread passes, a worker does not.
#include "core/gui_thread.h"

#include <gtest/gtest.h>

#include <thread>

TEST(GuiThread, OnlyTheApplicationsOwnThreadIsIt) {
    EXPECT_TRUE(OnGuiThread());
    bool onWorker = true;
    std::thread worker([&] { onWorker = OnGuiThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}
