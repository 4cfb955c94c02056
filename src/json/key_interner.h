// The member keys of one parse: each distinct key is unescaped, hashed and allocated once, and
// every member with that key shares the one KeyText. Keys are found again by the text they were
// written with, which costs a comparison instead of unescaping and hashing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_node.h"
#include "os/unit_vectors.h"

namespace corvalin::json {

class KeyInterner {
 public:
  // Keys are allocated from `heap`; the interner holds one reference on each until it ends. Every
  // written text it is given lies in one text that ends at `textEnd`.
  KeyInterner(NodeHeap* heap, const char16_t* textEnd) : heap_(heap), textEnd_(textEnd) {}
  ~KeyInterner();
  KeyInterner(const KeyInterner&) = delete;
  KeyInterner& operator=(const KeyInterner&) = delete;

  // The key for the text as written (trimmed when `trim`, unescaped), with a reference for the
  // caller; null when memory runs out. `written` must stay readable for the interner's life.
  [[nodiscard]] KeyText* keyFor(std::u16string_view written, bool trim, bool decodeUnicode) noexcept {
    // Objects of one shape repeat their keys in the same order: the key that followed the last
    // one last time is tried before the hash, here where the parser inlines it (as a call,
    // parsing citm_catalog.json and twitter.json took 1.07 and 1.06 times as long).
    if (lastSlot_ >= 0) {
      const int32_t next = written_[static_cast<size_t>(lastSlot_)].follower;
      if (next >= 0 && isWrittenAs(written_[static_cast<size_t>(next)], written, trim)) {
        lastSlot_ = next;
        return withReference(written_[static_cast<size_t>(next)].key);
      }
    }
    return keyByHash(written, trim, decodeUnicode);
  }

 private:
  struct Written {
    const char16_t* text;
    uint32_t length;
    uint32_t hash;  // quickHash
    bool trim;
    int32_t follower;  // the slot of the written key asked for right after this one last time, or -1
    KeyText* key;
  };
  KeyText* keyOfText(std::u16string_view key) noexcept;
  // Plain loads and stores: until the parse ends nobody else can see its keys.
  static KeyText* withReference(KeyText* key) {
    key->refs.store(key->refs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return key;
  }
  bool isWrittenAs(const Written& w, std::u16string_view written, bool trim) const {
    if (w.length != written.size() || w.trim != trim) return false;
    // Short keys of varying lengths made the library's comparison mispredict its length branches:
    // compared at once, parsing twitter.json was 1.02..1.03 times as fast (paired turns).
    if (w.length <= 32 && textEnd_ - w.text >= 32 && textEnd_ - written.data() >= 32) {
      return vec::sameUnits32(w.text, written.data(), w.length);
    }
    return std::memcmp(w.text, written.data(), w.length * sizeof(char16_t)) == 0;
  }
  // keyFor without the guess: the written text found by its hash, or its key made.
  [[nodiscard]] KeyText* keyByHash(std::u16string_view written, bool trim, bool decodeUnicode) noexcept;
  // The written key at `slot`, noted as the follower of the one asked for before it.
  Written& follow(size_t slot);
  static uint32_t quickHash(std::u16string_view written, bool trim);
  template <typename Slot, typename Hash>
  static void grow(std::vector<Slot>& slots, Hash hashOf);

  NodeHeap* heap_;
  const char16_t* textEnd_;
  std::vector<Written> written_;  // open addressing by quickHash; text null when free
  size_t writtenCount_ = 0;
  int32_t lastSlot_ = -1;       // the slot of the written key asked for last, or -1
  std::vector<KeyText*> keys_;  // open addressing by the key hash
  size_t keyCount_ = 0;
  std::u16string scratch_;
};

}  // namespace corvalin::json
