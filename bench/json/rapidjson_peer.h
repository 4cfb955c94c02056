// RapidJSON as the JSON bench's peer, one setting per namespace: rapidjson_default.cpp and
// rapidjson_sse2.cpp compile it with and without RAPIDJSON_SSE2.
#pragma once

#include "bench_input.h"

namespace corvalin::bench {

struct RapidJsonPeer {
  // Parses the form our side parses (code page 936 bytes or UTF-16), NUL-terminated as RapidJSON
  // reads fastest (its SSE2 route serves only that form). In situ: into a copy of the
  // input made inside the timing, as a caller with one buffer must.
  Work (*parse)(const Input& input, bool inSitu);
  // Parses, then reads every value (numbers as double or int64, strings and keys by length).
  Work (*parseAndRead)(const Input& input);
  // Reads every value of a document parsed once.
  Work (*read)(const Input& input);
  // Writes a document parsed once, compact, in the encoding of its input form.
  Work (*stringify)(const Input& input);
  double (*bytesPerValue)(const Input& input);
};

extern const RapidJsonPeer kRapidJsonDefault;
extern const RapidJsonPeer kRapidJsonSse2;

}  // namespace corvalin::bench
