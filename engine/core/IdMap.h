#pragma once
// IdMap<T>: instance id -> pointer, for the scene's lookups by id (trigger
// deliveries, pending first frames, delayed calls: several a frame). Open
// addressing in one array, linear probing from a multiplicative hash, erase by
// shifting the following entries back (no tombstones), so a lookup is a
// multiply and usually one compare. Ids are never 0 (0 marks a free entry).
// The table doubles past half full and never shrinks: it stays at twice the
// most entries held at once.
#include <cstdint>
#include <vector>

namespace eng {

template <class T>
class IdMap {
public:
    T* find(uint32_t id) const {
        if (entries_.empty() || id == 0) return nullptr;
        for (size_t i = home(id);; i = (i + 1) & mask_) {
            const Entry& e = entries_[i];
            if (e.id == id) return e.value;
            if (e.id == 0) return nullptr;
        }
    }
    bool contains(uint32_t id) const { return find(id) != nullptr; }

    // Adds or replaces.
    void set(uint32_t id, T* value) {
        if (id == 0) return;
        if ((count_ + 1) * 2 > entries_.size()) grow();
        size_t i = home(id);
        while (entries_[i].id != 0 && entries_[i].id != id) i = (i + 1) & mask_;
        if (entries_[i].id == 0) ++count_;
        entries_[i] = Entry{id, value};
    }

    void erase(uint32_t id) {
        if (entries_.empty() || id == 0) return;
        size_t i = home(id);
        while (entries_[i].id != id) {
            if (entries_[i].id == 0) return;
            i = (i + 1) & mask_;
        }
        // Shift back the entries of the run after the hole that may move into it.
        for (size_t j = (i + 1) & mask_; entries_[j].id != 0; j = (j + 1) & mask_) {
            const size_t h = home(entries_[j].id);
            // j's entry may fill the hole at i unless its home lies in (i, j].
            const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (stays) continue;
            entries_[i] = entries_[j];
            i = j;
        }
        entries_[i] = Entry{};
        --count_;
    }

    size_t size() const { return count_; }

private:
    struct Entry {
        uint32_t id = 0;
        T* value = nullptr;
    };
    size_t home(uint32_t id) const { return (uint32_t(id * 2654435769u) >> shift_) & mask_; }
    void grow() {
        std::vector<Entry> old = std::move(entries_);
        const size_t n = old.empty() ? 64 : old.size() * 2;
        entries_.assign(n, Entry{});
        mask_ = n - 1;
        shift_ = 32;
        for (size_t s = n; s > 1; s >>= 1) --shift_;
        count_ = 0;
        for (const Entry& e : old)
            if (e.id != 0) set(e.id, e.value);
    }

    std::vector<Entry> entries_;
    size_t mask_ = 0;
    unsigned shift_ = 32;
    size_t count_ = 0;
};

}  // namespace eng
