#include "json/key_interner.h"

#include <cstring>
#include <new>
#include <optional>

#include "json/token_text.h"

namespace corvalin::json {

KeyInterner::~KeyInterner() {
  for (KeyText* key : keys_) dropKey(key);
}

namespace {

uint64_t wordAt(const char16_t* units) {
  uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return word;
}

// The first and the last four code units as words (a text shorter than four, unit by unit).
void endWordsOf(std::u16string_view text, uint64_t& head, uint64_t& tail) {
  if (text.size() >= 4) {
    head = wordAt(text.data());
    tail = wordAt(text.data() + text.size() - 4);
    return;
  }
  head = 0;
  for (size_t k = 0; k < text.size(); ++k) head |= uint64_t{text[k]} << (16 * k);
  tail = head;
}

}  // namespace

uint32_t KeyInterner::quickHash(std::u16string_view written, bool trim) {
  uint64_t head;
  uint64_t tail;
  endWordsOf(written, head, tail);
  uint64_t h = written.size() * 0x9E3779B97F4A7C15ull + (trim ? 1 : 0);
  h ^= head * 0xC2B2AE3D27D4EB4Full;
  h ^= tail * 0x165667B19E3779F9ull;
  // A product's high bits depend on all of its factor's bits, its low ones only on the low bits:
  // folded down from bit 29, the last units of the texts were lost, and the many keys of
  // citm_catalog.json that differ only there (ids) probed twice as many slots.
  h ^= h >> 32;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(h >> 32);
}

template <typename Slot, typename Hash>
void KeyInterner::grow(std::vector<Slot>& slots, Hash hashOf) {
  std::vector<Slot> old(slots.size() < 16 ? 32 : slots.size() * 2);
  old.swap(slots);
  const size_t mask = slots.size() - 1;
  for (const Slot& slot : old) {
    if (!hashOf(slot)) continue;
    size_t at = *hashOf(slot) & mask;
    while (hashOf(slots[at])) at = (at + 1) & mask;
    slots[at] = slot;
  }
}

KeyText* KeyInterner::keyOfText(std::u16string_view key) noexcept {
  const uint32_t hash = keyHash(key);
  if ((keyCount_ + 1) * 2 > keys_.size()) {
    grow(keys_, [](KeyText* k) { return k ? std::optional<uint64_t>(k->hash) : std::nullopt; });
  }
  const size_t mask = keys_.size() - 1;
  size_t at = hash & mask;
  for (; keys_[at]; at = (at + 1) & mask) {
    if (keys_[at]->hash == hash && keys_[at]->view() == key) return keys_[at];
  }
  KeyText* made = newKeyText(heap_, key, hash);
  if (!made) return nullptr;
  keys_[at] = made;
  ++keyCount_;
  return made;
}

KeyInterner::Written& KeyInterner::follow(size_t slot) {
  if (lastSlot_ >= 0) written_[static_cast<size_t>(lastSlot_)].follower = static_cast<int32_t>(slot);
  lastSlot_ = static_cast<int32_t>(slot);
  return written_[slot];
}

KeyText* KeyInterner::keyByHash(std::u16string_view written, bool trim, bool decodeUnicode) noexcept {
  try {
    const uint32_t h = quickHash(written, trim);
    if ((writtenCount_ + 1) * 2 > written_.size()) {
      grow(written_, [](const Written& w) { return w.text ? std::optional<uint64_t>(w.hash) : std::nullopt; });
      // The slots moved.
      for (Written& w : written_) w.follower = -1;
      lastSlot_ = -1;
    }
    const size_t mask = written_.size() - 1;
    size_t at = h & mask;
    for (; written_[at].text; at = (at + 1) & mask) {
      const Written& w = written_[at];
      if (w.hash == h && isWrittenAs(w, written, trim)) return withReference(follow(at).key);
    }
    std::u16string_view key = trim ? trimToken(written) : written;
    key = unescapeText(key, decodeUnicode, scratch_);
    KeyText* text = keyOfText(key);
    if (!text) return nullptr;
    written_[at] = {written.data(), static_cast<uint32_t>(written.size()), h, trim, -1, text};
    ++writtenCount_;
    return withReference(follow(at).key);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace corvalin::json
