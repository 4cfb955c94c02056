// The kinds of JSON value, with the codes that kindOf reports.
#pragma once

#include <cstdint>

namespace corvalin::json {

enum class JsonKind : int8_t {
  Raw = -1,  // an unquoted token that is neither null, true, false nor a number
  Null = 0,
  Real = 1,
  Integer = 2,
  Boolean = 3,
  String = 4,
  Array = 5,
  Object = 6,
};

}  // namespace corvalin::json
