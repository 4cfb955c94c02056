// The work both sides of the JSON bench get: one document in every form a side may read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace corvalin::bench {

struct Input {
  std::string name;
  std::string utf8;
  std::u16string wide;
  // The code page 936 form, the plugin's input; empty when the document loses characters in the
  // code page, and then both sides read `wide` instead.
  std::string cp936;
  size_t values = 0;   // every value, keys not counted
  size_t numbers = 0;  // of them, numbers

  bool textForm() const { return !cp936.empty(); }
};

// One timed piece of work; its answer is consumed, so that nothing is left out.
using Work = std::function<uint64_t()>;

// Bytes the C heap hands out right now (arena and mapped blocks): every library measured here
// allocates through it.
size_t heapInUse();

}  // namespace corvalin::bench
