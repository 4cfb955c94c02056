// The member keys of one parse: each distinct key is unescaped, hashed and allocated once, and
// every member with that key shares the one KeyText. Keys are found again by the text they were
// written with, which costs a comparison instead of unescaping and hashing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_node.h"

namespace corvalin::json {

class KeyInterner {
 public:
  // Keys are allocated from `heap`; the interner holds one reference on each until it ends.
  explicit KeyInterner(NodeHeap* heap) : heap_(heap) {}
  ~KeyInterner();
  KeyInterner(const KeyInterner&) = delete;
  KeyInterner& operator=(const KeyInterner&) = delete;

  // The key for the text as written (trimmed when `trim`, unescaped), with a reference for the
  // caller; null when memory runs out. `written` must stay readable for the interner's life.
  [[nodiscard]] KeyText* keyFor(std::u16string_view written, bool trim, bool decodeUnicode) noexcept;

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
  static bool isWrittenAs(const Written& w, std::u16string_view written, bool trim);
  // The written key at `slot`, noted as the follower of the one asked for before it.
  Written& follow(size_t slot);
  static uint32_t quickHash(std::u16string_view written, bool trim);
  template <typename Slot, typename Hash>
  static void grow(std::vector<Slot>& slots, Hash hashOf);

  NodeHeap* heap_;
  std::vector<Written> written_;  // open addressing by quickHash; text null when free
  size_t writtenCount_ = 0;
  int32_t lastSlot_ = -1;       // the slot of the written key asked for last, or -1
  std::vector<KeyText*> keys_;  // open addressing by the key hash
  size_t keyCount_ = 0;
  std::u16string scratch_;
};

}  // namespace corvalin::json
