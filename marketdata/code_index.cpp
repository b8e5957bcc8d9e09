// An open-addressing hash of the name table's codes, rebuilt whenever the table it was built over changes.
#include "marketdata/code_index.h"

#include <cstring>

#include "core/guarded_heap.h"
#include "core/text_case.h"
#include "marketdata/stkptr.h"

namespace {

inline unsigned char Fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// FNV-1a over the letter-case-folded bytes, so codes equal under EqualsNoCase hash alike.
uint32_t HashCode(const char* code) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(code); *p; ++p) {
        h ^= Fold(*p);
        h *= 16777619u;
    }
    return h;
}

int Scan(const NAMEITEM* table, int count, const char* code) {
    for (int i = 0; i < count; ++i)
        if (EqualsNoCase(table[i].code, code)) return i;
    return -1;
}

}  // namespace

CodeIndex::~CodeIndex() {
    Clear();
}

void CodeIndex::Clear() {
    if (slots_) GuardedFree(slots_);
    slots_ = nullptr;
    mask_ = 0;
    table_ = nullptr;
    count_ = -1;
}

void CodeIndex::Build(const NAMEITEM* table, int count) {
    Clear();
    table_ = table;
    count_ = count;
    if (!table || count <= 0) return;
    // At most half full, so a probe sequence stays short.
    uint32_t size = 16;
    while (size < static_cast<uint32_t>(count) * 2) size <<= 1;
    slots_ = static_cast<Slot*>(GuardedAlloc(sizeof(Slot) * size));
    if (!slots_) return;
    mask_ = size - 1;
    for (uint32_t i = 0; i < size; ++i) slots_[i].position = -1;
    for (int i = 0; i < count; ++i) {
        const char* code = table[i].code;
        uint32_t h = HashCode(code);
        for (uint32_t s = h & mask_;; s = (s + 1) & mask_) {
            Slot& slot = slots_[s];
            if (slot.position < 0) {
                slot.hash = h;
                slot.position = i;
                break;
            }
            if (slot.hash == h && EqualsNoCase(table[slot.position].code, code)) break;
        }
    }
}

int CodeIndex::Find(const NAMEITEM* table, int count, const char* code) {
    if (!table || !code || count <= 0) return -1;
    if (table != table_ || count != count_) Build(table, count);
    if (!slots_) return Scan(table, count, code);
    uint32_t h = HashCode(code);
    for (uint32_t s = h & mask_;; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.position < 0) return -1;
        // The pushed codes are nearly always spelt as the table spells them: the plain comparison first.
        if (slot.hash == h &&
            (strcmp(table[slot.position].code, code) == 0 || EqualsNoCase(table[slot.position].code, code)))
            return slot.position;
    }
}
