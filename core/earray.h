// EArray: the growable array of fixed-size records behind every record list of the system. Elements are plain
// records copied byte for byte and contiguous in one guarded-heap buffer, so callers may walk GetItems directly.
#pragma once

#include <climits>
#include <concepts>
#include <cstring>
#include <type_traits>

#include "core/guarded_heap.h"

template <typename T>
class EArray {
    static_assert(std::is_trivially_copyable_v<T>, "EArray holds plain records");

  public:
    explicit EArray(int growStep = 128) : growStep_(growStep > 0 ? growStep : 128) {
        items_ = static_cast<T*>(GuardedAlloc(sizeof(T) * static_cast<size_t>(growStep_)));
        capacity_ = items_ ? growStep_ : 0;
    }
    virtual ~EArray() {
        if (items_) GuardedFree(items_);
    }
    EArray(const EArray&) = delete;
    EArray& operator=(const EArray&) = delete;

    int GetCount() const { return count_; }
    T* GetItems() const { return items_; }
    bool IsEmpty() const { return count_ == 0; }
    // No bounds check: callers keep 0 <= index < count.
    T GetAt(int index) const { return items_[index]; }
    // The caller makes sure the array is not empty.
    T GetLast() const { return items_[count_ - 1]; }

    void SetAt(int index, const T& element) {
        if (index >= 0 && index < count_) memcpy(static_cast<void*>(&items_[index]), &element, sizeof(T));
    }

    // Appends a copy and returns its index; -1 and nothing changed when the buffer cannot grow. A growth makes the
    // grow step the new capacity, so the capacity doubles from then on.
    int Add(const T& element) {
        if (count_ == capacity_) {
            if (capacity_ > INT_MAX - growStep_) return -1;
            int grown = capacity_ + growStep_;
            if (!Reallocate(grown)) return -1;
            growStep_ = grown;
        }
        memcpy(static_cast<void*>(&items_[count_]), &element, sizeof(T));
        return count_++;
    }

    // Elements between the old count and n keep what the buffer held (zero in new room); when the buffer cannot
    // grow, the count becomes the old capacity.
    int SetCount(int n) {
        if (n < 0) n = 0;
        if (n > capacity_) {
            if (n > INT_MAX - growStep_ || !Reallocate(n + growStep_)) {
                count_ = capacity_;
                return count_;
            }
        }
        count_ = n;
        return count_;
    }

    void Delete(int index, int n) {
        if (n <= 0 || index < 0 || index >= count_) return;
        if (n < count_ - index) {
            memmove(static_cast<void*>(&items_[index]), &items_[index + n],
                    sizeof(T) * static_cast<size_t>(count_ - index - n));
            count_ -= n;
        } else {
            count_ = index;
        }
    }

    void DeleteLast(int n) {
        if (n <= 0) return;
        count_ = n >= count_ ? 0 : count_ - n;
    }
    void RemoveLast(int n) { DeleteLast(n); }

    // Removes the first element equal to the given one; nothing when none is.
    void Remove(const T& element) {
        for (int i = 0; i < count_; ++i) {
            if (Equal(items_[i], element)) {
                Delete(i, 1);
                return;
            }
        }
    }

    void Clear() { count_ = 0; }

    int GetCapacity() const { return capacity_; }
    int GetGrowStep() const { return growStep_; }

  private:
    static bool Equal(const T& a, const T& b) {
        if constexpr (requires {
                          { a == b } -> std::convertible_to<bool>;
                      })
            return a == b;
        else
            return memcmp(&a, &b, sizeof(T)) == 0;
    }

    // A size below the current one (a negative count above all) is refused, never handed on to be copied.
    bool Reallocate(int capacity) {
        if (capacity <= 0 || capacity < capacity_) return false;
        T* grown = static_cast<T*>(GuardedAlloc(sizeof(T) * static_cast<size_t>(capacity)));
        if (!grown) return false;
        if (items_ && capacity_ > 0) {
            memcpy(static_cast<void*>(grown), items_, sizeof(T) * static_cast<size_t>(capacity_));
            GuardedFree(items_);
        }
        items_ = grown;
        capacity_ = capacity;
        return true;
    }

    T* items_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    int growStep_;
};
