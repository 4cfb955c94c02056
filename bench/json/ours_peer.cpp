#include "ours_peer.h"

#include <memory>
#include <vector>

#include "json/json_node.h"
#include "json/json_object.h"

namespace corvalin::bench {

namespace {

using json::JsonKind;
using json::JsonNode;
using json::JsonObject;

uint64_t readAll(const JsonNode* node) {
  switch (node->kind) {
    case JsonKind::Array:
    case JsonKind::Object: {
      uint64_t sum = 0;
      const int32_t count = json::childCount(node);
      for (int32_t k = 0; k < count; ++k) {
        const JsonNode* child = json::childAtIndex(node, k);
        sum += json::keyOf(child).size() + readAll(child);
      }
      return sum;
    }
    case JsonKind::String:
      return json::viewOf(node->value.string).size();
    case JsonKind::Integer:
      return static_cast<uint64_t>(json::integerValueOf(node));
    case JsonKind::Real:
      return static_cast<uint64_t>(json::realValueOf(node) * 1024);
    default:
      return json::booleanValueOf(node) ? 1 : 0;
  }
}

uint64_t answerOf(const JsonObject& doc, json::ParseResult result) {
  return result ? 1 + static_cast<uint64_t>(doc.countOf()) : 0;
}

json::ParseResult parseInto(JsonObject& doc, const Input& input) {
  return input.textForm() ? doc.parse(input.cp936) : doc.parseW(input.wide);
}

std::shared_ptr<JsonObject> parsedOnce(const Input& input) {
  auto doc = std::make_shared<JsonObject>();
  if (!parseInto(*doc, input)) doc->clear();
  return doc;
}

}  // namespace

Work oursParse(const Input& input) {
  return [&input] {
    JsonObject doc;
    const json::ParseResult result = parseInto(doc, input);
    return answerOf(doc, result);
  };
}

Work oursParseAndRead(const Input& input) {
  return [&input] {
    JsonObject doc;
    return parseInto(doc, input) ? readAll(doc.rootNode()) : 0;
  };
}

Work oursRead(const Input& input) {
  std::shared_ptr<JsonObject> doc = parsedOnce(input);
  return [doc] { return doc->rootNode() ? readAll(doc->rootNode()) : 0; };
}

// The text form writes code page 936 bytes, the wide form UTF-16: each the encoding it was read in.
Work oursStringify(const Input& input) {
  std::shared_ptr<JsonObject> doc = parsedOnce(input);
  if (input.textForm()) return [doc] { return static_cast<uint64_t>(doc->toText({}, false, true, false).size()); };
  return [doc] { return static_cast<uint64_t>(doc->toTextW().size()); };
}

double oursBytesPerValue(const Input& input) {
  static std::vector<std::unique_ptr<JsonObject>> held;
  const size_t before = heapInUse();
  held.push_back(std::make_unique<JsonObject>());
  if (!parseInto(*held.back(), input)) return 0;
  return static_cast<double>(heapInUse() - before) / static_cast<double>(input.values);
}

}  // namespace corvalin::bench
