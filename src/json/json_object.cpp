// JsonObject: the handle's lifetime, the parse entry points and the lookups.
#include "json/json_object.h"

#include <cmath>
#include <new>

#include "json/json_node.h"
#include "json/json_parser.h"
#include "json/json_path.h"
#include "json/narrow_keys.h"
#include "json/text_edge.h"

namespace corvalin::json {

// A moved-from or cleared handle has a null root, so the functions that drop the root rely on
// release accepting null.
JsonObject::~JsonObject() { release(root_); }

// Copies share one node tree: a change made through one handle shows through the other, and the
// root goes only with its last reference.
JsonObject::JsonObject(const JsonObject& other) noexcept : root_(other.root_) { addRef(root_); }

JsonObject& JsonObject::operator=(const JsonObject& other) noexcept {
  if (this != &other) attachRoot(other.root_);
  return *this;
}

JsonObject::JsonObject(JsonObject&& other) noexcept : root_(other.root_) { other.root_ = nullptr; }

JsonObject& JsonObject::operator=(JsonObject&& other) noexcept {
  // Without this test a self-move would drop the handle's own reference and then null its root.
  // Otherwise the reference changes hands uncounted, since other gives it up.
  if (this != &other) {
    release(root_);
    root_ = other.root_;
    other.root_ = nullptr;
  }
  return *this;
}

// The handle owns a reference of its own, so the node outlives its document's root if need be. A
// null node gives an empty handle.
JsonObject JsonObject::handleOn(JsonNode* node) noexcept {
  JsonObject handle;
  handle.attachRoot(node);
  return handle;
}

void JsonObject::attachRoot(JsonNode* node) noexcept {
  // A null node leaves the handle on its present root; clear is the way to empty it.
  if (!node) return;
  // The new reference is taken before the old one goes, because node may be root_ itself or lie
  // below it. With root_ at count 1 and attached again, the count runs 1, 2, 1; the other order
  // would reach 0 and free the node still wanted.
  addRef(node);
  release(root_);
  root_ = node;
}

void JsonObject::clear() noexcept {
  release(root_);
  root_ = nullptr;
}

ParseResult JsonObject::resetW(std::u16string_view text, bool decodeUnicode) noexcept {
  // The new root is made before the old one is released, so running out of memory here leaves the
  // old document in place. A parse that fails later does not bring it back. The text must not
  // point into the old document, which may be freed before it is read.
  JsonNode* fresh = newObjectNode(nullptr);
  if (!fresh) return {kParseOutOfMemory};
  release(root_);
  root_ = fresh;
  return parseW(text, decodeUnicode);
}

ParseResult JsonObject::reset(std::string_view text, bool decodeUnicode) noexcept {
  JsonNode* fresh = newObjectNode(nullptr);
  if (!fresh) return {kParseOutOfMemory};
  release(root_);
  root_ = fresh;
  return parse(text, decodeUnicode);
}

ParseResult JsonObject::parseW(std::u16string_view text, bool decodeUnicode) noexcept {
  // An existing root is parsed into, not replaced; resetW is the call that starts afresh.
  if (!root_) root_ = newObjectNode(nullptr);
  static constexpr char16_t kEmpty[] = u"";
  // An empty view may carry a null data pointer, so the parser is given a real, NUL-terminated
  // empty text. The size goes along unchanged: no cut at a NUL happens here, unlike in parse.
  return {parseDocument(root_, text.empty() ? kEmpty : text.data(), text.size(), decodeUnicode)};
}

ParseResult JsonObject::parse(std::string_view text, bool decodeUnicode) noexcept {
  // The conversion stops at the text's first NUL: no other search for it runs over the document
  // (a second one was 1 % of the time of parsing canada.json).
  const WideArgument wide(text);
  if (!wide.converted()) return {kParseOutOfMemory};
  if (wide.view().empty()) {
    if (!root_) root_ = newObjectNode(nullptr);
    return {root_ ? kParseOk : kParseNoInput};
  }
  return parseW(wide.view(), decodeUnicode);
}

JsonNode* JsonObject::lookUp(std::u16string_view path) const noexcept { return resolvePath(root_, upToNul(path)); }

JsonNode* JsonObject::lookUp(std::string_view path) const noexcept {
  if (!root_) return nullptr;
  if (JsonNode* member = findMemberByText(root_, path)) return member;
  return withWide(path, [this](std::u16string_view wide) { return resolvePath(root_, wide); });
}

int32_t JsonObject::kindOfW(std::u16string_view path) const noexcept {
  const JsonNode* node = lookUp(path);
  return node ? static_cast<int32_t>(node->kind) : -1;
}
int32_t JsonObject::kindOf(std::string_view path) const noexcept {
  const JsonNode* node = lookUp(path);
  return node ? static_cast<int32_t>(node->kind) : -1;
}

// The root has no parent, so its own path and a path that leads nowhere both give an empty handle.
JsonObject JsonObject::parentOfW(std::u16string_view path) const noexcept {
  const JsonNode* node = lookUp(path);
  return handleOn(node ? node->parent : nullptr);
}
JsonObject JsonObject::parentOf(std::string_view path) const noexcept {
  const JsonNode* node = lookUp(path);
  return handleOn(node ? node->parent : nullptr);
}

int32_t JsonObject::countOfW(std::u16string_view path) const noexcept { return childCount(lookUp(path)); }
int32_t JsonObject::countOf(std::string_view path) const noexcept { return childCount(lookUp(path)); }

JsonObject JsonObject::memberOfW(std::u16string_view path, std::u16string_view key) const noexcept {
  // The key goes straight to findMember and not through resolvePath, so a "." in it is part of the
  // name.
  return handleOn(findMember(lookUp(path), upToNul(key)));
}
JsonObject JsonObject::memberOf(std::string_view path, std::string_view key) const noexcept {
  const JsonNode* node = lookUp(path);
  if (!node) return {};
  return handleOn(withWide(key, [node](std::u16string_view wide) { return findMember(node, wide); }));
}

std::u16string JsonObject::keyOfW(std::u16string_view path) const noexcept {
  const JsonNode* node = lookUp(path);
  try {
    // The qualifier is needed: inside the class, keyOf names the member function. A node without a
    // parent, such as the root, has an empty key.
    return node && node->parent ? std::u16string(json::keyOf(node)) : std::u16string();
  } catch (const std::bad_alloc&) {
    return {};
  }
}
std::string JsonObject::keyOf(std::string_view path) const noexcept {
  const JsonNode* node = lookUp(path);
  return node && node->parent ? narrowResult(json::keyOf(node)) : std::string();
}

JsonObject JsonObject::childAtW(std::u16string_view path, int32_t index) const noexcept {
  // Indexes start at 0; with three children, -1 and 3 both give an empty handle.
  return handleOn(childAtIndex(lookUp(path), index));
}
JsonObject JsonObject::childAt(std::string_view path, int32_t index) const noexcept {
  return handleOn(childAtIndex(lookUp(path), index));
}

bool JsonObject::existsW(std::u16string_view path) const noexcept {
  path = upToNul(path);
  // A path without segments is reported as not existing, even though there is a root.
  return root_ && hasSegments(path) && resolvePath(root_, path) != nullptr;
}
bool JsonObject::exists(std::string_view path) const noexcept {
  if (!root_) return false;
  return withWide(path, [this](std::u16string_view wide) { return existsW(wide); });
}

namespace {

// The text form as UTF-16 (ASCII for every kind but Raw).
std::u16string textFormOf(const JsonNode* node) noexcept {
  // The views filled in may point into form.buffer, so the text has to be copied out before form
  // goes out of scope.
  TextForm form;
  textFormOf(node, form);
  try {
    return form.ascii.empty() ? std::u16string(form.wide) : std::u16string(form.ascii.begin(), form.ascii.end());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string narrowTextFormOf(const JsonNode* node) noexcept {
  TextForm form;
  textFormOf(node, form);
  try {
    return form.ascii.empty() ? narrowResult(form.wide) : std::string(form.ascii);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Other kinds are not converted: a number read this way is empty. The view points at the node's
// own text, so callers copy it at once.
std::u16string_view stringOf(const JsonNode* node) {
  return node && node->kind == JsonKind::String ? viewOf(node->value.string) : std::u16string_view();
}

std::u16string copyOf(std::u16string_view text) noexcept {
  try {
    return std::u16string(text);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int64_t integerOf(const JsonNode* node) {
  if (!node) return 0;
  // Integers skip the detour through double, which would turn 9007199254740993 into
  // 9007199254740992.
  if (node->kind == JsonKind::Integer) return integerValueOf(node);
  if (node->kind != JsonKind::Real) return 0;
  const double real = realValueOf(node);
  // Out of range (and not a number) reads as the smallest int64, as the hardware conversion gives.
  if (std::isnan(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(real);
}

template <typename Text>
int32_t fillKeys(const JsonNode* node, std::vector<Text>& keys, Text (*convert)(std::u16string_view)) noexcept {
  // Returning 0 here leaves keys untouched, whereas an Object without members also returns 0 but
  // empties them.
  if (!isObject(node)) return 0;
  const int32_t count = childCount(node);
  try {
    // The list is built aside and swapped in when complete, so running out of memory leaves the
    // caller's keys as they were.
    std::vector<Text> result;
    result.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) result.push_back(convert(json::keyOf(childAtIndex(node, k))));
    keys.swap(result);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return count;
}

}  // namespace

std::string JsonObject::getTextForm(std::string_view path) const noexcept { return narrowTextFormOf(lookUp(path)); }
std::u16string JsonObject::getTextFormW(std::u16string_view path) const noexcept { return textFormOf(lookUp(path)); }
std::string JsonObject::getString(std::string_view path) const noexcept { return narrowResult(stringOf(lookUp(path))); }
std::u16string JsonObject::getStringW(std::u16string_view path) const noexcept {
  return copyOf(stringOf(lookUp(path)));
}
bool JsonObject::getBooleanW(std::u16string_view path) const noexcept { return booleanValueOf(lookUp(path)); }
bool JsonObject::getBoolean(std::string_view path) const noexcept { return booleanValueOf(lookUp(path)); }
double JsonObject::getRealW(std::u16string_view path) const noexcept { return realValueOf(lookUp(path)); }
double JsonObject::getReal(std::string_view path) const noexcept { return realValueOf(lookUp(path)); }
int64_t JsonObject::getIntegerW(std::u16string_view path) const noexcept { return integerOf(lookUp(path)); }
int64_t JsonObject::getInteger(std::string_view path) const noexcept { return integerOf(lookUp(path)); }

int32_t JsonObject::getKeysW(std::u16string_view path, std::vector<std::u16string>& keys) const noexcept {
  // The template argument is spelled out because a lambda converts to the function pointer
  // parameter only when Text need not be deduced from it.
  return fillKeys<std::u16string>(lookUp(path), keys, [](std::u16string_view key) { return std::u16string(key); });
}
int32_t JsonObject::getKeys(std::string_view path, std::vector<std::string>& keys) const noexcept {
  return fillKeys<std::string>(lookUp(path), keys, [](std::u16string_view key) { return narrowResult(key); });
}

namespace {
int32_t fillChildren(const JsonNode* node, std::vector<JsonObject>& children) noexcept {
  const int32_t count = childCount(node);
  // Scalars, missing nodes and empty containers all end here, with the caller's vector unchanged.
  if (count == 0) return 0;
  try {
    std::vector<JsonObject> result(static_cast<size_t>(count));
    // Each handle takes its own reference, so the children stay valid after the document's handle
    // is gone. If the allocation above fails, children keeps its old handles.
    for (int32_t k = 0; k < count; ++k) result[static_cast<size_t>(k)].attachRoot(childAtIndex(node, k));
    children.swap(result);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return count;
}
}  // namespace

int32_t JsonObject::getChildrenW(std::u16string_view path, std::vector<JsonObject>& children) const noexcept {
  return fillChildren(lookUp(path), children);
}
int32_t JsonObject::getChildren(std::string_view path, std::vector<JsonObject>& children) const noexcept {
  return fillChildren(lookUp(path), children);
}

}  // namespace corvalin::json
