// The call mechanism that every host operation shares: marshal the arguments, look the
// address up, call the host (or nothing when the address is 0), turn the word into the
// operation's result.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/host_abi.h"
#include "gateway/host_invoke.h"
#include "gateway/host_operation.h"
#include "gateway/markdown_parameters.h"

namespace corvalin::gateway {

// The words of one call, with the texts they point to; lives until the host has returned.
template <std::size_t N>
class HostArguments {
 public:
  HostArguments() = default;
  HostArguments(const HostArguments&) = delete;
  HostArguments& operator=(const HostArguments&) = delete;

  // The text's own NUL-terminated copy: the caller's view need not end in a NUL, and an
  // empty text still reaches the host as a pointer to a NUL byte.
  void put(std::size_t index, std::string_view text) { pointTo(index, std::string(text)); }
  void put(std::size_t index, int32_t value) { words_[index] = static_cast<HostWord>(static_cast<intptr_t>(value)); }
  void put(std::size_t index, bool value) { words_[index] = value ? 1 : 0; }
  void put(std::size_t index, const std::vector<std::string>& parameters) {
    pointTo(index, markdownParameterText(parameters));
  }

  std::span<const HostWord> words() const { return words_; }

 private:
  void pointTo(std::size_t index, std::string&& text) {
    texts_[index] = std::move(text);
    words_[index] = reinterpret_cast<HostWord>(texts_[index].c_str());
  }

  std::array<std::string, N> texts_;
  std::array<HostWord, N> words_{};
};

// The result of a host call's word; the word 0 gives what an unavailable operation gives.
template <ResultKind R>
ResultType<R> hostResult(HostWord word) {
  if constexpr (R == ResultKind::kText) {
    const char* text = reinterpret_cast<const char*>(word);
    return text ? std::string(text) : std::string();
  } else if constexpr (R == ResultKind::kBoolean) {
    return word != 0;
  } else if constexpr (R == ResultKind::kInteger) {
    return static_cast<int32_t>(static_cast<uint32_t>(word));
  }
}

// Marshals the arguments, then resolve() gives the operation's address: nothing when it is 0
// (no call is made), otherwise the word the host function returned.
template <typename Resolve, ResultKind R, ArgumentKind... A>
std::optional<HostWord> invokeOperation(const HostOperation<R, A...>&, const Resolve& resolve,
                                        ArgumentType<A>... arguments) {
  static_assert(sizeof...(A) <= kMaxHostArguments);
  HostArguments<sizeof...(A)> marshalled;
  std::size_t index = 0;
  (marshalled.put(index++, arguments), ...);
  const HostWord address = resolve();
  if (address == 0) return std::nullopt;
  return invokeHost(address, marshalled.words());
}

// Runs one operation; an unavailable one gives the empty text, false or 0.
template <typename Resolve, ResultKind R, ArgumentKind... A>
ResultType<R> callHost(const HostOperation<R, A...>& operation, const Resolve& resolve, ArgumentType<A>... arguments) {
  return hostResult<R>(invokeOperation(operation, resolve, arguments...).value_or(0));
}

// Runs one operation and tells an unavailable one apart from any result: nothing when no call
// was made.
template <typename Resolve, ResultKind R, ArgumentKind... A>
std::optional<ResultType<R>> callHostIfAvailable(const HostOperation<R, A...>& operation, const Resolve& resolve,
                                                 ArgumentType<A>... arguments) {
  const std::optional<HostWord> word = invokeOperation(operation, resolve, arguments...);
  if (!word) return std::nullopt;
  return hostResult<R>(*word);
}

}  // namespace corvalin::gateway
