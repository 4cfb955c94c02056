#include "gateway/host_invoke.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace corvalin::gateway {
namespace {

template <std::size_t>
using Word = HostWord;

// Writes the position of each argument it received into a digit of the result (argument i
// holds i + 1), so a missing, extra or reordered word shows.
template <std::size_t... I>
HostWord CORVALIN_HOST_CALL positional(Word<I>... words) {
  HostWord digits = 0;
  ((digits = digits * 10 + words), ...);
  return digits;
}

template <std::size_t... I>
void expectPositional(std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(I);
  const std::array<HostWord, n> arguments{(I + 1)...};
  HostWord expected = 0;
  for (HostWord word : arguments) expected = expected * 10 + word;
  const HostWord address = reinterpret_cast<HostWord>(&positional<I...>);
  // Many calls: a callee that removed a different number of words than the caller pushed
  // would walk the stack away.
  for (int call = 0; call < 1000; ++call) {
    ASSERT_EQ(invokeHost(address, arguments), expected) << n << " arguments";
  }
}

template <std::size_t... N>
void expectEveryArity(std::index_sequence<N...>) {
  (expectPositional(std::make_index_sequence<N>{}), ...);
}

TEST(InvokeHost, PassesEveryArityInOrderAndReturnsTheWord) {
  expectEveryArity(std::make_index_sequence<kMaxHostArguments + 1>{});
}

HostWord CORVALIN_HOST_CALL echoFirst(HostWord word) { return word; }

TEST(InvokeHost, PassesAndReturnsWholeWords) {
  const HostWord address = reinterpret_cast<HostWord>(&echoFirst);
  for (HostWord word : {HostWord{0}, ~HostWord{0}, HostWord{1} << (sizeof(HostWord) * 8 - 1)}) {
    const std::array<HostWord, 1> arguments{word};
    EXPECT_EQ(invokeHost(address, arguments), word);
  }
}

}  // namespace
}  // namespace corvalin::gateway
