// Kept blocks: a block given back serves the next request of its size step and never one
// larger than it holds (ASan sees any write past a block), and a shared event's memory too.
#include "engine/core/SmallBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SmallBlocks, AGivenBlockServesItsOwnSizeStepOnly) {
    const std::vector<std::size_t> sizes = {1, 63, 64, 65, 500, 2047, 2048, 2049, 5000};
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> taken;
        // Larger requests first in odd rounds, so that a block kept for a small step would be
        // handed to a large one if the steps were mixed up.
        for (size_t k = 0; k < sizes.size(); ++k) {
            const std::size_t size = round % 2 ? sizes[sizes.size() - 1 - k] : sizes[k];
            void* block = engine::SmallBlocks::Take(size);
            std::memset(block, 0xAB, size);
            taken.push_back(block);
        }
        for (size_t k = 0; k < sizes.size(); ++k) {
            const std::size_t size = round % 2 ? sizes[sizes.size() - 1 - k] : sizes[k];
            engine::SmallBlocks::Give(taken[k], size);
        }
    }
    void* first = engine::SmallBlocks::Take(100);
    engine::SmallBlocks::Give(first, 100);
    void* again = engine::SmallBlocks::Take(120);
    EXPECT_EQ(again, first) << "the same step reuses the block";
    engine::SmallBlocks::Give(again, 120);
}

TEST(SmallBlocks, SharedObjectsLiveAndDieInKeptBlocks) {
    std::vector<std::shared_ptr<std::string>> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(std::allocate_shared<std::string>(engine::SmallBlocks::Allocator<std::string>(),
                                                         std::string(40, static_cast<char>('a' + i % 26))));
    std::weak_ptr<std::string> watched = made[7];
    made.erase(made.begin(), made.begin() + 50);
    EXPECT_TRUE(watched.expired());
    for (int i = 50; i < 100; ++i) EXPECT_EQ(*made[static_cast<size_t>(i - 50)], std::string(40, 'a' + i % 26));
}

}  // namespace
