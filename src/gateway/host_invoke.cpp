#include "gateway/host_invoke.h"

#include <array>
#include <utility>

namespace corvalin::gateway {

namespace {

template <std::size_t>
using Word = HostWord;

template <std::size_t... I>
HostWord callWithArity(HostWord address, const HostWord* arguments) {
  using Function = HostWord(CORVALIN_HOST_CALL*)(Word<I>...);
  return reinterpret_cast<Function>(address)(arguments[I]...);
}

using Caller = HostWord (*)(HostWord, const HostWord*);

template <std::size_t... N>
constexpr std::array<Caller, sizeof...(N)> makeCallers(std::index_sequence<N...>) {
  return {[]<std::size_t... I>(std::index_sequence<I...>)->Caller{return &callWithArity<I...>;
}
(std::make_index_sequence<N>{})...
};  // namespace
}  // namespace corvalin::gateway

// One caller per arity, so that a stdcall callee removes exactly the words it was given.
constexpr auto kCallers = makeCallers(std::make_index_sequence<kMaxHostArguments + 1>{});

}  // namespace

HostWord invokeHost(HostWord address, std::span<const HostWord> arguments) {
  return kCallers[arguments.size()](address, arguments.data());
}

}  // namespace corvalin::gateway
