// JsonObject: making values, storing, removing, copying, sorting, merging and writing text.
#include <new>
#include <utility>

#include "json/deep_copy.h"
#include "json/json_node.h"
#include "json/json_object.h"
#include "json/json_parser.h"
#include "json/json_path.h"
#include "json/json_writer.h"
#include "json/key_collation.h"
#include "json/narrow_keys.h"
#include "json/text_edge.h"

namespace corvalin::json {

// Takes the wide path only as far as its first NUL, then walks from root_. The walk may convert
// values it passes through, so methods that only read use lookUp instead.
JsonNode* JsonObject::reach(std::u16string_view path) noexcept { return ensurePath(root_, upToNul(path)); }

JsonNode* JsonObject::reach(std::string_view path) noexcept {
  // An empty handle is answered before the path is converted to wide text.
  if (!root_) return nullptr;
  return withWide(path, [this](std::u16string_view wide) { return ensurePath(root_, wide); });
}

namespace {

// A handle adopting a node that nobody else references yet.
JsonObject adopt(JsonNode* node) noexcept {
  // The node arrives holding the one reference it was made with. The handle takes its own
  // reference first and the original is dropped second; in the other order the count would reach
  // zero and the node would be freed before the handle held it.
  JsonObject handle;
  handle.attachRoot(node);
  release(node);
  return handle;
}

// The heap a detached value is made from: the held value's, or a new one.
NodeHeap* heapBeside(const JsonNode* node) { return node ? heapOf(node) : nullptr; }

}  // namespace

// This and the other create methods leave the held value alone. The new node has no parent, and
// the returned handle is its only owner.
JsonObject JsonObject::createObject() const noexcept { return adopt(newObjectNode(heapBeside(root_))); }
JsonObject JsonObject::createArray() const noexcept { return adopt(newArrayNode(heapBeside(root_))); }
JsonObject JsonObject::createNull() const noexcept { return adopt(newNullNode(heapBeside(root_))); }
JsonObject JsonObject::createBoolean(bool value) const noexcept {
  return adopt(newBooleanNode(heapBeside(root_), value));
}
JsonObject JsonObject::createStringW(std::u16string_view text) const noexcept {
  return adopt(newStringNode(heapBeside(root_), upToNul(text)));
}
JsonObject JsonObject::createString(std::string_view text) const noexcept {
  const WideArgument wide(text);
  // Text that can't be converted gives an empty handle, not a handle on an empty string.
  if (!wide.converted()) return {};
  return adopt(newStringNode(heapBeside(root_), wide.view()));
}
JsonObject JsonObject::createReal(double value) const noexcept { return adopt(newRealNode(heapBeside(root_), value)); }
JsonObject JsonObject::createInteger(int64_t value) const noexcept {
  return adopt(newIntegerNode(heapBeside(root_), value));
}

std::u16string JsonObject::toTextW(std::u16string_view path, bool pretty, bool escape) const noexcept {
  // Looks the node up without altering the tree, so this can be const. A path that leads nowhere
  // gives empty text.
  const JsonNode* node = lookUp(path);
  return node ? serializeNode(node, pretty, escape) : std::u16string();
}

std::string JsonObject::toText(std::string_view path, bool pretty, bool escape, bool unquote) const noexcept {
  const JsonNode* node = lookUp(path);
  if (!node) return {};
  std::string text = narrowResult(serializeNode(node, pretty, escape));
  // Strips only the outer quotes: "ab" with its quotes is 4 characters and becomes the 2 inside,
  // whose escapes stay as written. The size test matters for a lone quote character, where front
  // and back are the same one and there is no pair to remove.
  if (unquote && text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text.pop_back();
    text.erase(0, 1);
  }
  return text;
}

void JsonObject::detachFromParent() noexcept {
  // An empty handle, or a value that is in no container, is left as it is.
  if (!root_ || !root_->parent) return;
  detach(root_);
  release(root_);  // the container's reference; the handle's own keeps the value
}

namespace {

bool deleteMemberAt(JsonNode* target, std::u16string_view key) noexcept {
  // removeMember only unlinks the member, and the container's reference passes to this function,
  // which drops it. A handle elsewhere on the same member keeps it alive.
  JsonNode* member = findMember(target, key);
  if (!member || !removeMember(target, member)) return false;
  release(member);
  return true;
}

bool deleteElementAt(JsonNode* target, int32_t index) noexcept {
  // A null result means nothing was removed. Otherwise the reference the container held is now
  // this function's to release.
  JsonNode* element = removeElementAt(target, index);
  if (!element) return false;
  release(element);
  return true;
}

bool storeMemberAt(JsonNode* target, std::u16string_view key, const JsonObject& value) noexcept {
  if (!target || !value.rootNode()) return false;
  // The target gets a copy, so the caller's value stays in its own tree and later edits to one
  // don't show in the other. putMember takes over the copy's reference when it succeeds; when it
  // fails the copy still belongs here and must be released.
  JsonNode* copy = deepCopy(value.rootNode());
  if (!copy) return false;
  if (!putMember(target, key, copy)) {
    release(copy);
    return false;
  }
  return true;
}

bool appendCopyAt(JsonNode* target, const JsonObject& value) noexcept {
  if (!target || !value.rootNode()) return false;
  JsonNode* copy = deepCopy(value.rootNode());
  if (!copy) return false;
  // Ownership goes as in storeMemberAt. Appending to an Object turns it into an Array, and its old
  // members are dropped.
  if (!appendElement(target, copy)) {
    release(copy);
    return false;
  }
  return true;
}

bool insertCopyAt(JsonNode* target, int32_t index, const JsonObject& value) noexcept {
  if (!target || !value.rootNode()) return false;
  // A target that is not an Array counts as having 0 elements, so only index 0 passes. In an Array
  // of 3 the indexes 0 to 3 are accepted, 3 meaning after the last. The test comes before the
  // copy, so a refused index costs no copying.
  const int32_t count = isArray(target) ? childCount(target) : 0;
  if (index < 0 || index > count) return false;
  JsonNode* copy = deepCopy(value.rootNode());
  if (!copy) return false;
  if (!insertElement(target, index, copy)) {
    release(copy);
    return false;
  }
  return true;
}

bool storeElementAt(JsonNode* target, int32_t index, const JsonObject& value) noexcept {
  if (!target || !value.rootNode() || index < 0) return false;
  // Copied before the target is changed: the value may be the target itself or lie inside it, and
  // both the conversion to an Array and the removal of the old element could destroy what is to be
  // copied.
  JsonNode* copy = deepCopy(value.rootNode());
  if (!copy) return false;
  if (!isArray(target) && !makeArray(target)) {
    release(copy);
    return false;
  }
  if (index < childCount(target)) {
    // Replacing is a removal followed by an insertion at the same index, so the elements after it
    // end up where they were.
    release(removeElementAt(target, index));
    if (!insertElement(target, index, copy)) {
      release(copy);
      return false;
    }
    return true;
  }
  // Fills the gap with nulls until the next append lands on the index. With 2 elements and index
  // 5, nulls go to 2, 3 and 4 and the copy then goes to 5. When the index equals the count, no
  // null is added.
  while (childCount(target) < index) {
    JsonNode* pad = newNullNode(heapOf(target));
    if (!pad || !appendElement(target, pad)) {
      release(pad);
      release(copy);
      return false;
    }
  }
  if (!appendElement(target, copy)) {
    release(copy);
    return false;
  }
  return true;
}

}  // namespace

bool JsonObject::deleteMemberW(std::u16string_view path, std::u16string_view key) noexcept {
  return deleteMemberAt(reach(path), upToNul(key));
}
bool JsonObject::deleteMember(std::string_view path, std::string_view key) noexcept {
  JsonNode* target = reach(path);
  // The target is found first, so the key is not converted when the path fails.
  return target && withWide(key, [target](std::u16string_view wide) { return deleteMemberAt(target, wide); });
}
bool JsonObject::deleteElement(std::string_view path, int32_t index) noexcept {
  return deleteElementAt(reach(path), index);
}
bool JsonObject::deleteElementW(std::u16string_view path, int32_t index) noexcept {
  return deleteElementAt(reach(path), index);
}
// Returns nothing, so a caller can't tell from the call whether the path was reached.
void JsonObject::clearAt(std::string_view path) noexcept { emptyValue(reach(path)); }
void JsonObject::clearAtW(std::u16string_view path) noexcept { emptyValue(reach(path)); }

bool JsonObject::storeMember(std::string_view path, std::string_view key, const JsonObject& value) noexcept {
  JsonNode* target = reach(path);
  return target &&
         withWide(key, [target, &value](std::u16string_view wide) { return storeMemberAt(target, wide, value); });
}
bool JsonObject::storeMemberW(std::u16string_view path, std::u16string_view key, const JsonObject& value) noexcept {
  return storeMemberAt(reach(path), upToNul(key), value);
}
bool JsonObject::appendCopy(std::string_view path, const JsonObject& value) noexcept {
  return appendCopyAt(reach(path), value);
}
bool JsonObject::appendCopyW(std::u16string_view path, const JsonObject& value) noexcept {
  return appendCopyAt(reach(path), value);
}
bool JsonObject::insertCopy(std::string_view path, int32_t index, const JsonObject& value) noexcept {
  return insertCopyAt(reach(path), index, value);
}
bool JsonObject::insertCopyW(std::u16string_view path, int32_t index, const JsonObject& value) noexcept {
  return insertCopyAt(reach(path), index, value);
}
bool JsonObject::storeElement(std::string_view path, int32_t index, const JsonObject& value) noexcept {
  return storeElementAt(reach(path), index, value);
}
bool JsonObject::storeElementW(std::u16string_view path, int32_t index, const JsonObject& value) noexcept {
  return storeElementAt(reach(path), index, value);
}

// The handle is on the node inside this tree, so changes made through it show here. Use cloneAt
// for an independent value.
JsonObject JsonObject::valueAt(std::string_view path) noexcept { return handleOn(reach(path)); }
JsonObject JsonObject::valueAtW(std::u16string_view path) noexcept { return handleOn(reach(path)); }

bool JsonObject::storeString(std::string_view path, std::string_view text) noexcept {
  JsonNode* target = reach(path);
  if (!target) return false;
  // Kept in a named local so that the view lasts until setString has read it. If the conversion
  // fails, setString is not called and the target keeps its value.
  const WideArgument wide(text);
  return wide.converted() && setString(target, wide.view());
}
bool JsonObject::storeStringW(std::u16string_view path, std::u16string_view text) noexcept {
  return setString(reach(path), upToNul(text));
}
bool JsonObject::storeNullW(std::u16string_view path) noexcept { return setNull(reach(path)); }
bool JsonObject::storeNull(std::string_view path) noexcept { return setNull(reach(path)); }
bool JsonObject::storeBooleanW(std::u16string_view path, bool value) noexcept { return setBoolean(reach(path), value); }
bool JsonObject::storeBoolean(std::string_view path, bool value) noexcept { return setBoolean(reach(path), value); }
bool JsonObject::storeRealW(std::u16string_view path, double value) noexcept { return setReal(reach(path), value); }
bool JsonObject::storeReal(std::string_view path, double value) noexcept { return setReal(reach(path), value); }
// The value goes to setInteger as an int64_t; by way of a double, integers beyond 2^53 could be
// rounded.
bool JsonObject::storeIntegerW(std::u16string_view path, int64_t value) noexcept {
  return setInteger(reach(path), value);
}
bool JsonObject::storeInteger(std::string_view path, int64_t value) noexcept { return setInteger(reach(path), value); }

// Not const, because the walk in reach may change the tree. The copy has no parent, and adopt
// makes the returned handle its only owner.
JsonObject JsonObject::cloneAtW(std::u16string_view path) noexcept { return adopt(deepCopy(reach(path))); }
JsonObject JsonObject::cloneAt(std::string_view path) noexcept { return adopt(deepCopy(reach(path))); }

namespace {

int compareMembers(const JsonNode* a, const JsonNode* b, bool descending) {
  const int c = compareKeys(keyOf(a), keyOf(b));
  // Swapping the sign reverses the order while the quicksort keeps a single set of comparisons.
  // Keys that compare equal stay equal in both directions.
  return descending ? -c : c;
}

// An in-place quicksort of the member order; recursing into the smaller part keeps the stack
// logarithmic.
void quicksort(JsonNode** items, int32_t low, int32_t high, bool descending) {
  // Both bounds are inclusive. An Object without members arrives with high at -1, and one with a
  // single member has low equal to high, so neither enters the loop.
  while (low < high) {
    // The middle is computed from the difference, so the sum of two large indexes can't overflow:
    // 4 and 9 give 6. The pivot is held as a node pointer, not an index, because the swaps may
    // move it to another slot.
    JsonNode* pivot = items[low + (high - low) / 2];
    int32_t i = low;
    int32_t j = high;
    // Everything before i sorts no later than the pivot and everything after j no earlier. The
    // keys c, a, b with pivot a become a, c, b after one swap, leaving i at 1 and j at 0.
    while (i <= j) {
      while (i <= high && compareMembers(items[i], pivot, descending) < 0) ++i;
      while (j >= low && compareMembers(items[j], pivot, descending) > 0) --j;
      // Both indexes move even when they meet, which guarantees that each pass shortens the range.
      // Members with equal keys may change places, so the sort is not stable.
      if (i <= j) std::swap(items[i++], items[j--]);
    }
    // The parts left are low to j and i to high; a member between them is already in its place.
    // The loop itself goes on with the larger part.
    if (j - low < high - i) {
      quicksort(items, low, j, descending);
      low = i;
    } else {
      quicksort(items, i, high, descending);
      high = j;
    }
  }
}

bool sortMembersAt(JsonNode* target, bool descending) noexcept {
  // Packed members lie side by side in a run, and the value then holds no table. They must be
  // unpacked before value.table is read, and if that fails the order stays as it was.
  if (!isObject(target) || !unpackRun(target)) return false;
  NodeList& order = target->value.table->order;
  // Only the pointers in the order move. The member nodes stay at their addresses, so handles on
  // them still hold.
  quicksort(order.items, 0, order.count - 1, descending);
  rebuildBuckets(*target->value.table);  // the chains name members by their place in the order
  dropNarrowKeys(*target->value.table);
  return true;
}

bool mergeTextAt(JsonNode* target, std::u16string_view text, bool decodeUnicode, bool addMissing) noexcept {
  if (!target) return false;
  // The text is parsed into a separate Object, so text that fails to parse leaves the target
  // untouched.
  JsonNode* fragment = newObjectNode(heapOf(target));
  if (!fragment) return false;
  static constexpr char16_t kEmpty[] = u"";
  // An empty view may have a null data pointer, which the parser refuses as kParseNoInput;
  // pointing at kEmpty makes empty text a successful parse of nothing. A bare 12 also parses and
  // adds nothing to the fragment, while a bare quoted string fails with kParseNoContainer.
  if (parseFragment(fragment, text.empty() ? kEmpty : text.data(), text.size(), decodeUnicode) != kParseOk) {
    release(fragment);
    return false;
  }
  // The fragment remains this function's own whatever the merge returns, so it is released on both
  // outcomes.
  const bool merged = mergeNodes(target, fragment, addMissing);
  release(fragment);
  return merged;
}

}  // namespace

bool JsonObject::sortMembersW(std::u16string_view path, bool descending) noexcept {
  // Uses lookUp, not reach: sorting only rearranges a value that is already there and should not
  // alter the path to it.
  return sortMembersAt(lookUp(path), descending);
}
bool JsonObject::sortMembers(std::string_view path, bool descending) noexcept {
  return sortMembersAt(lookUp(path), descending);
}

bool JsonObject::mergeTextW(std::u16string_view path, std::u16string_view text, bool decodeUnicode,
                            bool addMissing) noexcept {
  // The text needs no cut at a NUL here, since the parser itself ends at the first one.
  return mergeTextAt(reach(path), text, decodeUnicode, addMissing);
}
bool JsonObject::mergeText(std::string_view path, std::string_view text, bool decodeUnicode, bool addMissing) noexcept {
  JsonNode* target = reach(path);
  if (!target) return false;
  const WideArgument wide(text);
  return wide.converted() && mergeTextAt(target, wide.view(), decodeUnicode, addMissing);
}

bool JsonObject::mergeMembers(std::string_view path, const JsonObject& source) noexcept {
  const JsonNode* from = source.rootNode();
  if (!isObject(from)) return false;
  // Copy first: the source may be the target itself or lie inside it, and the walk to the target
  // may change it (a path through the source's own root converts that root).
  JsonNode* copy = deepCopy(from);
  if (!copy) return false;
  JsonNode* target = reach(path);
  // A target that is already an Object keeps its members, and the new ones are added to them.
  if (!target || !makeObject(target)) {
    release(copy);
    return false;
  }
  bool stored = true;
  for (int32_t k = 0; k < childCount(copy) && stored; ++k) {
    JsonNode* member = childAtIndex(copy, k);
    // Each member is copied again because the nodes in copy already have a parent, while putMember
    // needs one that is free. The key is read from the member in copy, which therefore has to live
    // until the loop is done.
    JsonNode* memberCopy = deepCopy(member);
    // The first failure ends the loop. Members stored before it stay in the target, and the result
    // is false.
    stored = memberCopy && putMember(target, json::keyOf(member), memberCopy);
    if (!stored) release(memberCopy);
  }
  release(copy);
  return stored;
}

bool JsonObject::appendAll(std::string_view path, const JsonObject& source) noexcept {
  const JsonNode* from = source.rootNode();
  if (!isArray(from)) return false;
  JsonNode* copy = deepCopy(from);  // before the walk, as mergeMembers does
  if (!copy) return false;
  JsonNode* target = reach(path);
  if (!target || !makeArray(target)) {
    release(copy);
    return false;
  }
  bool appended = true;
  // The count comes from the copy, which doesn't grow. Appending [1,2] to itself therefore gives
  // [1,2,1,2], whereas counting the source itself would move the end further with each append.
  for (int32_t k = 0; k < childCount(copy) && appended; ++k) {
    JsonNode* elementCopy = deepCopy(childAtIndex(copy, k));
    appended = elementCopy && appendElement(target, elementCopy);
    if (!appended) release(elementCopy);
  }
  release(copy);
  return appended;
}

}  // namespace corvalin::json
