// The code index of one name table: from a code (ASCII letter case ignored) to the position of its first entry in
// name-table order, so that a pushed record finds its instrument without a scan of the table.
#pragma once

#include <cstdint>

struct NAMEITEM;

class CodeIndex {
  public:
    CodeIndex() = default;
    ~CodeIndex();
    CodeIndex(const CodeIndex&) = delete;
    CodeIndex& operator=(const CodeIndex&) = delete;

    // Indexes the first count entries of the table; a later code equal to an earlier one is left to the earlier.
    void Build(const NAMEITEM* table, int count);
    void Clear();
    // The position of the first entry whose code equals code, -1 when none. An index built over another table or
    // count is built again first; when its room cannot be had, the table is scanned instead.
    int Find(const NAMEITEM* table, int count, const char* code);

  private:
    struct Slot {
        uint32_t hash;
        int32_t position;  // -1: free
    };

    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    const NAMEITEM* table_ = nullptr;
    int count_ = -1;
};
