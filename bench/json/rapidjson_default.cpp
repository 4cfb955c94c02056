// RapidJSON as it builds by default.
#include "rapidjson_peer.inc"

namespace corvalin::bench {
const RapidJsonPeer kRapidJsonDefault = {parse, parseAndRead, read, stringify, bytesPerValue};
}  // namespace corvalin::bench
