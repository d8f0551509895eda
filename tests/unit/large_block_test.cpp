// Large blocks: every byte asked for is there and keeps what is written to
// it, a mapped block lies on a boundary of the large-page unit, small blocks
// come from malloc, and a block is still had when the address space left
// has no room for the alignment of a mapping.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/large_block.h"

namespace {

// Bytes of address space the process has mapped, from /proc/self/statm.
size_t mapped_bytes()
{
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long pages = 0;
    int got = fscanf(statm, "%lu", &pages);
    fclose(statm);
    return got == 1 ? pages * 4096 : 0;
}

void expect_usable(const LargeBlock& block, size_t size)
{
    ASSERT_NE(block.bytes, nullptr);
    EXPECT_EQ(block.size, size);
    auto* bytes = static_cast<unsigned char*>(block.bytes);
    bytes[size - 1] = 0xA5;
    for (size_t i = 0; i + 1 < size; i += 997) bytes[i] = static_cast<unsigned char>(i);
    for (size_t i = 0; i + 1 < size; i += 997) ASSERT_EQ(bytes[i], static_cast<unsigned char>(i)) << i;
    EXPECT_EQ(bytes[size - 1], 0xA5);
}

}  // namespace

TEST(LargeBlock, EverySizeIsUsableAndMappedBlocksAreAligned)
{
    const size_t sizes[] = {1, 4096, large_block_mapping_from - 1, large_block_mapping_from,
                            large_block_unit - 1, large_block_unit, large_block_unit + 1, 5 * large_block_unit + 12345};
    for (size_t size : sizes) {
        LargeBlockOwner owner;
        ASSERT_TRUE(large_block_allocate(owner.block, size)) << size;
        expect_usable(owner.block, size);
        const LargeBlock& block = owner.block;
        if (size < large_block_mapping_from) {
            EXPECT_EQ(block.mapped, 0u) << size;
        }
        if (block.mapped) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.bytes) % large_block_unit, 0u) << size;
            EXPECT_EQ(block.mapped % large_block_unit, 0u) << size;
            EXPECT_GE(block.mapped, size);
            EXPECT_LT(block.mapped - size, large_block_unit);
        }
    }
    LargeBlock freed;
    ASSERT_TRUE(large_block_allocate(freed, large_block_unit));
    large_block_free(freed);
    EXPECT_EQ(freed.bytes, nullptr);
    large_block_free(freed);  // an empty block is left as it is
}

TEST(LargeBlock, AddressSpaceWithoutRoomForTheAlignmentStillGivesTheBlock)
{
    size_t in_use = mapped_bytes();
    ASSERT_GT(in_use, 0u);
    // A sanitizer's shadow memory takes terabytes of address space.
    if (in_use > (size_t{1} << 40)) GTEST_SKIP() << "address space is reserved by a sanitizer";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    // Room for the block and a little more, not for the block and a unit.
    size_t size = 3 * large_block_unit;
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(in_use + size + large_block_unit / 2);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    LargeBlock block;
    bool allocated = large_block_allocate(block, size);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    ASSERT_TRUE(allocated);
    expect_usable(block, size);
    large_block_free(block);
}
