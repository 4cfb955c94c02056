// The bucket of a key hash: the remainder by the bucket count, taken without a division.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "json/json_node.h"

namespace corvalin::json {
namespace {

TEST(MemberBuckets, TheBucketIsTheRemainderForEveryBucketCount) {
  std::mt19937 random(11);
  for (int64_t count = 11; count < (int64_t{1} << 31); count = count * 2 + 1) {
    SCOPED_TRACE(count);
    const auto divisor = static_cast<uint32_t>(count);
    for (const uint32_t hash : {0u, 1u, divisor - 1, divisor, divisor + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                0x7FFFFFFFu - divisor, 0x7FFFFFFFu / divisor * divisor}) {
      ASSERT_EQ(bucketIndex(hash, static_cast<int32_t>(count)), static_cast<int32_t>((hash & 0x7FFFFFFFu) % divisor));
    }
    for (int round = 0; round < 100000; ++round) {
      const uint32_t hash = random();
      ASSERT_EQ(bucketIndex(hash, static_cast<int32_t>(count)), static_cast<int32_t>((hash & 0x7FFFFFFFu) % divisor));
    }
  }
}

}  // namespace
}  // namespace corvalin::json
