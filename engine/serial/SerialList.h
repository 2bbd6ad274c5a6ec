#pragma once
// A growable list that keeps the two numbers the platform's generic list
// carries into a stream: its capacity (the length of its backing array) and
// its change counter. Saved files hold lists in that form, so a list built
// here writes the same `_items` length and `_version` that the platform's
// list would after the same calls, and a list read from a file keeps them.
//
// The capacity starts at 0, becomes 4 at the first add, and doubles whenever
// an add finds the list full. Every change of content (add, remove, set,
// clear) counts once; changing the capacity does not.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

template <typename T>
class SerialList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    SerialList() = default;

    // A list as a stream describes it: `items` are its first `_size` entries.
    // The capacity must hold them.
    static SerialList restore(std::vector<T> items, int32_t capacity, int32_t version) {
        assert(capacity >= 0 && size_t(capacity) >= items.size());
        SerialList l;
        l.items_ = std::move(items);
        l.capacity_ = capacity;
        l.version_ = version;
        return l;
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    int32_t capacity() const { return capacity_; }
    int32_t version() const { return version_; }

    const T& operator[](size_t i) const { return items_[i]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const std::vector<T>& items() const { return items_; }

    void add(T value) {
        if (items_.size() == size_t(capacity_)) grow(items_.size() + 1);
        items_.push_back(std::move(value));
        ++version_;
    }

    void set(size_t i, T value) {
        items_[i] = std::move(value);
        ++version_;
    }

    bool contains(const T& value) const { return std::find(items_.begin(), items_.end(), value) != items_.end(); }

    // Removes the first entry equal to `value`; false when there is none.
    bool remove(const T& value) {
        auto it = std::find(items_.begin(), items_.end(), value);
        if (it == items_.end()) return false;
        items_.erase(it);
        ++version_;
        return true;
    }

    void removeAt(size_t i) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        ++version_;
    }

    // Empties the list; the capacity stays, as the platform's list keeps its array.
    void clear() {
        items_.clear();
        ++version_;
    }

    // Sets the capacity, as the platform list's Capacity setter does; it may
    // not drop entries.
    void setCapacity(int32_t capacity) {
        assert(capacity >= 0 && size_t(capacity) >= items_.size());
        capacity_ = capacity;
    }

    bool operator==(const SerialList& o) const = default;

private:
    void grow(size_t needed) {
        size_t next = capacity_ == 0 ? 4 : size_t(capacity_) * 2;
        if (next < needed) next = needed;
        capacity_ = int32_t(next);
    }

    std::vector<T> items_;
    int32_t capacity_ = 0;
    int32_t version_ = 0;
};

}  // namespace eng
