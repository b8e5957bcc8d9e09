#pragma once
// Quote records packed into real-time frames the way a busy server fills them, about 8,000 bytes a frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/quotesim/realtime_feed.h"

namespace bench {

constexpr size_t kFrameBytes = 7800;

// The frames of count records, record(k) giving the k-th record's bytes.
template <typename Record>
std::string RecordFrames(int64_t count, Record record) {
    std::string records, frames;
    for (int64_t k = 0; k < count; ++k) {
        records += record(k);
        if (records.size() > kFrameBytes || k + 1 == count) {
            frames += quotesim::RecordsFrame(records, quotesim::Packing::Plain);
            records.clear();
        }
    }
    return frames;
}

}  // namespace bench
