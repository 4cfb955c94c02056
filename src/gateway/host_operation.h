// What a host operation is to the call mechanism: its name in the host function table, the
// kinds of its arguments in the order the host receives them, and the kind of its result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::gateway {

enum class ArgumentKind {
  kText,      // a pointer to NUL-terminated code page 936 bytes
  kInteger,   // a signed 32-bit integer
  kBoolean,   // 1 or 0
  kTextList,  // markdown parameters: the host receives the parameter text built from them
};

enum class ResultKind {
  kText,     // a pointer to a text, copied at once; null is the empty text
  kBoolean,  // nonzero is true
  kInteger,  // the word as a signed 32-bit integer
  kNone,     // the word is ignored
};

// The plugin-side type of an argument of each kind.
template <ArgumentKind>
struct ArgumentOf;
template <>
struct ArgumentOf<ArgumentKind::kText> {
  using type = std::string_view;
};
template <>
struct ArgumentOf<ArgumentKind::kInteger> {
  using type = int32_t;
};
template <>
struct ArgumentOf<ArgumentKind::kBoolean> {
  using type = bool;
};
template <>
struct ArgumentOf<ArgumentKind::kTextList> {
  using type = const std::vector<std::string>&;
};
template <ArgumentKind K>
using ArgumentType = typename ArgumentOf<K>::type;

// The plugin-side type of a result of each kind.
template <ResultKind>
struct ResultOf;
template <>
struct ResultOf<ResultKind::kText> {
  using type = std::string;
};
template <>
struct ResultOf<ResultKind::kBoolean> {
  using type = bool;
};
template <>
struct ResultOf<ResultKind::kInteger> {
  using type = int32_t;
};
template <>
struct ResultOf<ResultKind::kNone> {
  using type = void;
};
template <ResultKind R>
using ResultType = typename ResultOf<R>::type;

template <ResultKind Result, ArgumentKind... Arguments>
struct HostOperation {
  const char* name;          // code page 936, as the table names it
  const char16_t* wideName;  // the same name in the table's own UTF-16, so that no call converts it
};

}  // namespace corvalin::gateway
