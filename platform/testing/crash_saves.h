// Saves killed half-way: a child process saves a file over and over and is killed (SIGKILL) at points a seeded
// generator draws, so a test can show that a crash leaves the old file or the new one, never a torn one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "testing/harness.h"

namespace vxtest {

// fork() for a child that does real work (allocates, takes locks), only while the process has one thread: a lock
// another thread held at the fork stays held in the child for ever (the address sanitizer takes no lock of its
// allocator around a fork), and the child hangs in malloc. Waits, within limitMs, for threads that are ending; when
// others stay, forks nothing, returns -1 and names them in why.
pid_t ForkAlone(std::string& why, int limitMs = kWaitLimitMs);

// Forks rounds children (through ForkAlone); each runs save(0), save(1), … until it is killed a drawn while (under
// spread) after its first save ends (so the file holds some version); a spread about one save's length lands the kills
// all through the saves that take longer. After each kill, whole(bytes of the file at nativePath) must hold. Returns a
// line for each round where it did not, or where the child failed to start or died on its own.
std::vector<std::string> KillDuringSaves(const std::string& nativePath, int rounds, uint32_t seed,
                                         const std::function<void(uint32_t save)>& save,
                                         const std::function<bool(const std::string& bytes)>& whole,
                                         std::chrono::microseconds spread = std::chrono::microseconds(4000));

}  // namespace vxtest
