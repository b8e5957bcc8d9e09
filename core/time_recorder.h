// TimeRecorder: the latency recorder of the real-time path. While recording, each stage of a quote's or a trading
// event's handling stamps the time under its key; the result is written as one CSV file per key.
#pragma once

#include <list>
#include <map>
#include <string>

#include "core/time2.h"

class TimeRecorder {
  public:
    struct _NodeTimestamp {
        int sequence = 0;
        int stage = 0;
        // The instrument's code, copied: a name table may be rebuilt between the stamp and the save.
        char tag[21] = {};
        int spare = 0;
        Time2 time;
    };

    static TimeRecorder& Instance();

    void Start();
    void Stop();
    void Clear();
    bool IsRecording() const { return recording_; }

    // A key's first stamp has sequence 0 even when it asks for a new one.
    void Stamp(unsigned key, int newSequence, int stage);
    // Tags the key's newest stamp with the instrument code (null clears it); nothing for a key without stamps.
    void SetLastInstrument(unsigned key, const char* code);
    // One "%s\Data_%d.csv" per key with stamps; a file that cannot be created is skipped.
    void WriteCsv(const char* folder);

    const std::map<unsigned, std::list<_NodeTimestamp>>& Stamps() const { return stamps_; }

  private:
    TimeRecorder() = default;
    std::map<unsigned, int> sequences_;
    std::map<unsigned, std::list<_NodeTimestamp>> stamps_;
    bool recording_ = false;
};
