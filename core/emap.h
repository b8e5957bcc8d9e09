// EMap: the own hash map of window handles to window objects and window procedures; buckets of singly linked
// entries carved from blocks of the guarded heap.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/guarded_heap.h"
#include "core/plex.h"

template <typename K, typename V>
class EMap {
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>,
                  "EMap holds plain keys and values");

    struct Entry {
        Entry* next;
        uint32_t bucket;
        K key;
        V value;
    };

  public:
    explicit EMap(int blockSize = 10) : blockSize_(blockSize > 0 ? blockSize : 10) {}
    virtual ~EMap() { RemoveAll(); }
    EMap(const EMap&) = delete;
    EMap& operator=(const EMap&) = delete;

    // Entries already linked are not rehashed, so this is meant for an empty map.
    void InitHashTable(uint32_t count, bool allocateNow) {
        if (table_) {
            GuardedFree(table_);
            table_ = nullptr;
        }
        if (count == 0) count = 17;
        if (allocateNow) table_ = static_cast<Entry**>(GuardedAlloc(sizeof(Entry*) * count));
        bucketCount_ = count;
    }

    // The value slot of the key, added zeroed when absent; null when the heap refuses the table or an entry block.
    V* GetOrAdd(K key) {
        uint32_t bucket = BucketOf(key);
        if (Entry* e = Find(key, bucket)) return &e->value;
        if (!table_) {
            table_ = static_cast<Entry**>(GuardedAlloc(sizeof(Entry*) * bucketCount_));
            if (!table_) return nullptr;
        }
        Entry* e = NewEntry();
        if (!e) return nullptr;
        e->bucket = bucket;
        e->key = key;
        e->next = table_[bucket];
        table_[bucket] = e;
        return &e->value;
    }

    int Lookup(K key, V& value) const {
        const Entry* e = Find(key, BucketOf(key));
        if (!e) return 0;
        value = e->value;
        return 1;
    }

    int Remove(K key) {
        if (!table_) return 0;
        uint32_t bucket = BucketOf(key);
        for (Entry** link = &table_[bucket]; *link; link = &(*link)->next) {
            Entry* e = *link;
            if (memcmp(&e->key, &key, sizeof(K)) != 0) continue;
            *link = e->next;
            FreeEntry(e);
            return 1;
        }
        return 0;
    }

    void RemoveAll() {
        if (table_) {
            GuardedFree(table_);
            table_ = nullptr;
        }
        count_ = 0;
        freeList_ = nullptr;
        PlexFreeChain(blocks_);
        blocks_ = nullptr;
    }

    int GetCount() const { return count_; }
    uint32_t GetHashTableSize() const { return bucketCount_; }
    // True while the map holds a bucket table or an entry block.
    bool HoldsMemory() const { return table_ != nullptr || blocks_ != nullptr; }

  private:
    uint32_t BucketOf(K key) const {
        uintptr_t raw = 0;
        memcpy(&raw, &key, sizeof(K) < sizeof raw ? sizeof(K) : sizeof raw);
        return static_cast<uint32_t>((raw >> 4) % bucketCount_);
    }

    Entry* Find(const K& key, uint32_t bucket) const {
        if (!table_) return nullptr;
        for (Entry* e = table_[bucket]; e; e = e->next)
            if (memcmp(&e->key, &key, sizeof(K)) == 0) return e;
        return nullptr;
    }

    Entry* NewEntry() {
        if (!freeList_) {
            void* block = PlexAlloc(blocks_, blockSize_, sizeof(Entry));
            if (!block) return nullptr;
            auto* entries = static_cast<Entry*>(PlexEntries(block));
            for (int i = blockSize_ - 1; i >= 0; --i) {
                entries[i].next = freeList_;
                freeList_ = &entries[i];
            }
        }
        Entry* e = freeList_;
        freeList_ = e->next;
        ++count_;
        memset(static_cast<void*>(e), 0, sizeof(Entry));
        return e;
    }

    // An emptied map gives back all its memory and re-creates its table, at the same size, on the next insertion.
    void FreeEntry(Entry* e) {
        e->next = freeList_;
        freeList_ = e;
        if (--count_ == 0) RemoveAll();
    }

    Entry** table_ = nullptr;
    uint32_t bucketCount_ = 17;
    int count_ = 0;
    Entry* freeList_ = nullptr;
    void* blocks_ = nullptr;
    int blockSize_;
};
