// Our engine's side of the JSON bench: the same work as RapidJsonPeer, through JsonObject for
// parsing and writing and over the engine's nodes for reading every value.
#pragma once

#include "bench_input.h"

namespace corvalin::bench {

Work oursParse(const Input& input);
Work oursParseAndRead(const Input& input);
Work oursRead(const Input& input);
Work oursStringify(const Input& input);
// Held documents stay alive until the caller has measured every one: the engine keeps the pages
// of dead documents for new ones, which the C heap's figures would not show.
double oursBytesPerValue(const Input& input);

}  // namespace corvalin::bench
