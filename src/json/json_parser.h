// The lenient JSON scanner: one left-to-right pass over UTF-16 text with a stack of open
// containers, building nodes as tokens end. Single-quoted strings, unquoted keys, tokens it
// cannot classify (kept as Raw values) and text around the document are accepted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/json_node.h"

namespace corvalin::json {

// Result codes of the parser.
enum ParseCode : int32_t {
  kParseOk = 0,
  kParseInsertFailed = -1,
  kParseNoInput = -2,
  kParseOutOfMemory = -3,
  kParseMissingKey = -4,
  kParseNoContainer = -5,  // also: containers still open at the end of the text
  kParseEmptyElement = -7,
  kParseColonInArray = -8,
};

// Replaces the target's content by the document in `text` (`length` code units, or up to the
// first NUL). The empty text succeeds and changes nothing; any failure leaves the target emptied.
[[nodiscard]] int32_t parseDocument(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode) noexcept;

// The stricter variant used for merge fragments: no bare scalars or strings, only quoted keys.
[[nodiscard]] int32_t parseFragment(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode) noexcept;

}  // namespace corvalin::json
