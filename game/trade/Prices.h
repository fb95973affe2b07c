#pragma once
// Prices: one row of a buyer's order list. At a buyer station a row counts the
// cocoons of one prey kind toward an exchange and says how many slave spiders one
// exchange releases; the toad counts its wanted cocoons down in `changes`.
#include <cstdint>

#include "game/prey/BugType.h"

namespace game {

class Prices {
public:
    Prices() = default;
    Prices(BugType type, int32_t changes, int32_t value, int32_t count)
        : type(type), changes(changes), value(value), count(count) {}

    BugType Type() const { return type; }
    void Type(BugType v) { type = v; }
    int32_t Changes() const { return changes; }
    void Changes(int32_t v) { changes = v; }
    int32_t Value() const { return value; }
    void Value(int32_t v) { value = v; }
    int32_t Count() const { return count; }
    void Count(int32_t v) { count = v; }

private:
    BugType type = BugType::fly;  // the prey kind the row counts
    int32_t changes = 0;          // cocoons that make one exchange (toad: still wanted)
    int32_t value = 0;            // slave spiders per exchange
    int32_t count = 0;            // cocoons received toward the current exchange
};

}  // namespace game
