// RapidJSON with its SSE2 routes (white space skipped sixteen bytes at a time), in a namespace of
// its own so that it links beside the default build.
#define RAPIDJSON_SSE2
#define RAPIDJSON_NAMESPACE rapidjson_sse2
#define RAPIDJSON_NAMESPACE_BEGIN namespace rapidjson_sse2 {
#define RAPIDJSON_NAMESPACE_END }
#include "rapidjson_peer.inc"

namespace corvalin::bench {
const RapidJsonPeer kRapidJsonSse2 = {parse, parseAndRead, read, stringify, bytesPerValue};
}  // namespace corvalin::bench
