// The one source of randomness of the synthetic market: a seeded SplitMix64 sequence, the same on every machine.
#pragma once

#include <cstdint>

namespace marketgen {

class SeededRandom {
  public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound); 0 when bound is 0.
    uint32_t Below(uint32_t bound) { return bound ? static_cast<uint32_t>(Next() % bound) : 0; }
    // Uniform in [low, high].
    int32_t Between(int32_t low, int32_t high) {
        return low + static_cast<int32_t>(Below(static_cast<uint32_t>(high - low) + 1));
    }
    // A stream of its own for one part of the market, so adding a part never shifts another part's numbers.
    SeededRandom Fork(uint64_t salt) const { return SeededRandom(state_ ^ (salt * 0xD1B54A32D192ED03ull)); }

  private:
    uint64_t state_;
};

}  // namespace marketgen
