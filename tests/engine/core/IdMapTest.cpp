// IdMap: the scene's id -> pointer table agrees with a plain map through adds,
// replaces and erases that wrap around the end of the table and shift runs back.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "engine/core/IdMap.h"

namespace {

TEST(IdMap, AgreesWithAPlainMapThroughAddsAndErases) {
    eng::IdMap<int> map;
    std::unordered_map<uint32_t, int*> want;
    static int values[8];
    std::mt19937 rng(7);
    // Ids as the engine hands them out (rising), with most erased again soon,
    // plus random old ones: long probe runs, erases inside and across runs.
    uint32_t next = 0;
    for (int step = 0; step < 200000; ++step) {
        const unsigned r = rng() % 10;
        if (r < 5) {
            const uint32_t id = ++next;
            int* v = &values[rng() % 8];
            map.set(id, v);
            want[id] = v;
        } else if (r < 9 && next > 0) {
            const uint32_t id = 1 + rng() % next;
            map.erase(id);
            want.erase(id);
        } else if (next > 0) {
            const uint32_t id = 1 + rng() % next;
            int* v = &values[rng() % 8];
            map.set(id, v);  // replaces when held
            want[id] = v;
        }
        if (step % 997 == 0)
            for (uint32_t id = 1; id <= next; ++id) {
                auto it = want.find(id);
                ASSERT_EQ(map.find(id), it == want.end() ? nullptr : it->second) << "id " << id;
            }
    }
    EXPECT_EQ(map.size(), want.size());
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_EQ(map.find(next + 1), nullptr);
}

}  // namespace
