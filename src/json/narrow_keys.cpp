#include "json/narrow_keys.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "json/json_path.h"
#include "os/codec.h"

namespace corvalin::json {

struct NarrowKeys {
  struct Slot {
    uint32_t hash;
    uint32_t member;  // 1 + the member's order index, 0 for a free slot
    uint32_t offset;  // of the key's bytes behind the slots
    uint32_t length;
  };
  uint32_t bytes;  // of the whole block
  uint32_t slotMask;
  Slot slots[1];

  const char* text() const { return reinterpret_cast<const char*>(slots + slotMask + 1); }
};

namespace {

// Lookups by text an Object answers by converting before it gets an index: a document looked up
// once by text does not pay for converting all its keys.
constexpr uint32_t kLookupsBeforeIndex = 8;

uint64_t wordAt(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The last (partial) word of a text: the word that ends with it, or for a text shorter than a
// word its bytes one by one.
uint64_t lastWordOf(const char* bytes, size_t n) {
  if (n >= 8) return wordAt(bytes + n - 8);
  uint64_t word = 0;
  for (size_t k = 0; k < n; ++k) word |= uint64_t{static_cast<unsigned char>(bytes[k])} << (8 * k);
  return word;
}

uint32_t hashOfBytes(std::string_view bytes) {
  uint64_t h = bytes.size() * 0x9E3779B97F4A7C15ull;
  for (size_t k = 0; k + 8 < bytes.size(); k += 8) {
    h = (h ^ wordAt(bytes.data() + k)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  h = (h ^ lastWordOf(bytes.data(), bytes.size())) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<uint32_t>(h ^ (h >> 29));
}

// The empty path names the Object itself, and a path is read up to its first NUL.
bool namesOneMember(std::u16string_view key) {
  return !key.empty() && key.find(u'\0') == std::u16string_view::npos && isPlainKey(key);
}

// The code page 936 form of a key when a path of that form names the key's member: the form
// converts back to exactly the key, which holds nothing a path reads as more than one name.
bool narrowFormOf(std::u16string_view key, std::string& form) {
  if (!namesOneMember(key)) return false;
  form = os::fromWide(key);
  return os::toWide(form) == key;
}

NarrowKeys* makeNarrowKeys(const JsonNode* object, const MemberTable& table) noexcept {
  try {
    const auto count = static_cast<size_t>(table.order.count);
    std::vector<std::string> forms(count);
    std::vector<bool> indexed(count);
    size_t textBytes = 0;
    for (size_t k = 0; k < count; ++k) {
      indexed[k] = narrowFormOf(keyOf(table.order.items[k]), forms[k]);
      if (indexed[k]) textBytes += forms[k].size();
    }
    size_t slots = 8;
    while (slots < count * 2) slots *= 2;
    const size_t bytes = offsetof(NarrowKeys, slots) + slots * sizeof(NarrowKeys::Slot) + textBytes;
    auto* keys = static_cast<NarrowKeys*>(NodeHeap::of(object)->allocate(bytes));
    if (!keys) return nullptr;
    keys->bytes = static_cast<uint32_t>(bytes);
    keys->slotMask = static_cast<uint32_t>(slots - 1);
    char* text = const_cast<char*>(keys->text());
    uint32_t offset = 0;
    for (size_t k = 0; k < count; ++k) {
      if (!indexed[k]) continue;
      const uint32_t hash = hashOfBytes(forms[k]);
      uint32_t at = hash & keys->slotMask;
      while (keys->slots[at].member != 0) at = (at + 1) & keys->slotMask;
      keys->slots[at] = {hash, static_cast<uint32_t>(k + 1), offset, static_cast<uint32_t>(forms[k].size())};
      forms[k].copy(text + offset, forms[k].size());
      offset += static_cast<uint32_t>(forms[k].size());
    }
    return keys;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The index of a table, made when it has been asked often enough; null before that.
const NarrowKeys* narrowKeysOf(const JsonNode* object, MemberTable& table) noexcept {
  std::atomic_ref<NarrowKeys*> published(table.narrowKeys);
  if (NarrowKeys* keys = published.load(std::memory_order_acquire)) return keys;
  if (std::atomic_ref<uint32_t>(table.textLookups).fetch_add(1, std::memory_order_relaxed) < kLookupsBeforeIndex) {
    return nullptr;
  }
  NarrowKeys* made = makeNarrowKeys(object, table);
  if (!made) return nullptr;
  NarrowKeys* expected = nullptr;
  if (published.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
  NodeHeap::freeFromItsHeap(made, made->bytes);  // another reader published first
  return expected;
}

}  // namespace

JsonNode* findMemberByText(const JsonNode* object, std::string_view name) noexcept {
  if (!isObject(object) || (object->flags & kRunChildren)) return nullptr;
  MemberTable& table = *object->value.table;
  const NarrowKeys* keys = narrowKeysOf(object, table);
  if (!keys) return nullptr;
  const uint32_t hash = hashOfBytes(name);
  for (uint32_t at = hash & keys->slotMask; keys->slots[at].member != 0; at = (at + 1) & keys->slotMask) {
    const NarrowKeys::Slot& slot = keys->slots[at];
    if (slot.hash == hash && slot.length == name.size() &&
        std::memcmp(keys->text() + slot.offset, name.data(), name.size()) == 0) {
      return table.order.items[slot.member - 1];
    }
  }
  return nullptr;
}

void dropNarrowKeys(MemberTable& table) noexcept {
  if (table.narrowKeys) NodeHeap::freeFromItsHeap(table.narrowKeys, table.narrowKeys->bytes);
  table.narrowKeys = nullptr;
  table.textLookups = 0;
}

std::size_t narrowKeysBytes(const NarrowKeys* keys) noexcept { return keys->bytes; }

}  // namespace corvalin::json
