#include "json/json_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "json/key_interner.h"
#include "json/node_reaper.h"
#include "json/number_text.h"
#include "json/packed_number.h"
#include "json/scan_state.h"
#include "json/token_text.h"
#include "os/unit_vectors.h"

namespace corvalin::json {

namespace {

using namespace std::string_view_literals;

// What a code unit means to the scan outside a string: 1 starts a rule, 0 is skipped over.
struct CodeUnitClasses {
  uint8_t of[128] = {};
  constexpr CodeUnitClasses() {
    for (char c : {'{', '}', '[', ']', ':', ',', '"', '\'', '\\'}) of[static_cast<unsigned char>(c)] = 1;
    of[0] = 1;
  }
};
constexpr CodeUnitClasses kClasses;

bool mattersOutside(char16_t c) { return c < 128 && kClasses.of[c]; }
bool mattersInside(char16_t c) { return c == u'"' || c == u'\'' || c == u'\\' || c == 0; }

// The code units a rule outside a string looks at (a bracket, a brace, ":", ",", a quote, the
// backslash or NUL), found 64 at a time: the positions of a block are taken from one bit mask,
// so that going from one to the next waits for no vector work.
class OutsideStops {
 public:
  OutsideStops(const char16_t* text, size_t length) : text_(text), length_(length) {}

  // The first stop at or after `from`, or the length. The usual stop lies in the block at hand:
  // with that hint and the one for a string's closing quote (Scanner::readString), parsing
  // twitter.json, citm_catalog.json and canada.json takes 1.1, 0.9 and 0.4 % fewer instructions,
  // and json_bench's parse of ours is 1.04, 1.01 and 1.015 times as fast (paired turns).
  size_t next(size_t from) {
    if (from < base_ || from - base_ >= 64) [[unlikely]] {
      base_ = from;
      bits_ = stopsAt(from);
    } else {
      bits_ &= ~uint64_t{0} << (from - base_);
    }
    while (bits_ == 0) {
      base_ += 64;
      if (base_ >= length_) return length_;
      bits_ = stopsAt(base_);
    }
    return base_ + static_cast<size_t>(__builtin_ctzll(bits_));
  }
  // Takes the stop at `at` out of the block at hand, so that the scan goes past it; false when it
  // lies in another block (the scan then stops there). For a rule that takes the index by value:
  // opening a container took it by reference to step past an empty Array's bracket, as the quote
  // rule steps past a key's colon, and the parse was 0.97..0.98 times as fast (its index in memory).
  bool pass(size_t at) {
    if (at - base_ >= 64) return false;
    bits_ &= ~(uint64_t{1} << (at - base_));
    return true;
  }

 private:
  uint64_t stopsAt(size_t at) const {
    if (at >= length_) return 0;
    uint64_t bits = 0;
    if (at + 64 <= length_) {
      for (int quarter = 0; quarter < 4; ++quarter) {
        const __m128i bytes = vec::bytesOf16(text_ + at + size_t{16} * quarter);
        bits |= uint64_t{vec::maskOfBytes<'{', '}', '[', ']', ':', ',', '"', '\'', '\\', '\0'>(bytes)}
                << (16 * quarter);
      }
      return bits;
    }
    for (size_t k = 0; at + k < length_; ++k) bits |= uint64_t{mattersOutside(text_[at + k])} << k;
    return bits;
  }

  const char16_t* text_;
  size_t length_;
  size_t base_ = static_cast<size_t>(-1);
  uint64_t bits_ = 0;
};

// The index of the next code unit from `i` that matters inside a string (a quote, the backslash or
// NUL), or `length`.
size_t skipInside(const char16_t* text, size_t i, size_t length) {
  for (; i + 16 <= length; i += 16) {
    const uint32_t mask = vec::maskOfBytes<'"', '\'', '\\', '\0'>(vec::bytesOf16(text + i));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  while (i < length && !mattersInside(text[i])) ++i;
  return i;
}

// An open container.
struct Frame {
  JsonNode* node;      // when placed: the target, or a container made inside a directly filled one
  size_t image;        // otherwise: its image among the pending children of the frame below
  size_t firstChild;   // its own pending children start here
  uint32_t number;     // in the order containers were opened (saturating)
  JsonKind kind;       // now: a commit of the other kind converts it
  bool direct;         // it had content when opened: its children go into `node` one by one
  bool mayRepeatKeys;  // a key of its pending members may stand twice among them
};

constexpr size_t kMembersPerRun = NodeHeap::kPagePayload / sizeof(MemberNode);

class Scanner {
 public:
  Scanner(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode, bool fragment)
      : target_(target),
        heap_(heapOf(target)),
        text_(text),
        length_(length),
        decodeUnicode_(decodeUnicode),
        fragment_(fragment),
        stops_(text, length),
        keys_(heap_, text + length) {
    heap_->openBulk();
  }
  ~Scanner() {
    heap_->giveBack(stretch_);
    heap_->closeBulk(carvedNodes_);
  }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  int32_t run();
  // Drops every child not placed yet (after a failure).
  void abandon() noexcept;

 private:
  Frame* topFrame() { return frames_.empty() ? nullptr : &frames_.back(); }
  // The rules that look at the top record whether they found one: at the end of the text, a
  // document whose last look found none is a bare scalar.
  void noteTop(const Frame* top) { lastTopIsNone_ = top == nullptr; }
  std::u16string_view range(size_t start, size_t end) const {
    if (start > length_) start = length_;
    if (end > length_) end = length_;
    if (end < start) end = start;
    return {text_ + start, end - start};
  }
  KeyText* pendingKey(bool trim) {
    return keys_.keyFor(range(state_.keyStart, state_.keyStart + state_.keyLength), trim, decodeUnicode_);
  }

  // The next code unit from `i` that matters inside a string, or the length. The stops outside
  // include those inside, and their mask is at hand: the usual short string ends at its next stop
  // (with each string searched afresh, parsing twitter.json took 1.04 times as long).
  size_t nextInside(size_t i) {
    const size_t stop = stops_.next(i);
    return stop >= length_ || mattersInside(text_[stop]) ? stop : skipInside(text_, stop + 1, length_);
  }
  int32_t openContainer(size_t i, JsonKind kind);
  int32_t quote(size_t& i, char16_t ch, bool& stop);
  size_t readString(size_t i, bool key);
  int32_t colon(size_t i);
  int32_t comma(size_t i);
  int32_t closeArray(size_t i);
  int32_t closeObject(size_t i);
  int32_t commitValue(size_t i, bool asElement);
  bool readBareScalar();

  bool scalarImage(std::u16string_view token, NodeImage& image);
  int32_t insertDirectly(Frame& top, std::u16string_view token, KeyText* key, bool asElement);
  void pushFrame(JsonNode* node, size_t image, JsonKind kind) {
    Frame& frame = frames_.emplace_back();
    frame.node = node;
    frame.image = image;
    frame.firstChild = pending_.size();
    frame.number = containerCount_ < UINT32_MAX ? ++containerCount_ : UINT32_MAX;
    frame.kind = kind;
    frame.direct = false;
    frame.mayRepeatKeys = frame.number == UINT32_MAX;
  }
  // A pending member of the top takes the key. Every container opened since the top was is inside
  // it, so a key last taken by one of those, or by the top, may stand among its members already.
  static void noteMemberKey(Frame& top, KeyText* key) {
    if (key->lastContainer >= top.number) top.mayRepeatKeys = true;
    key->lastContainer = top.number;
  }
  // A new pending child of the top, a member under `key` or an element (no key).
  NodeImage& pendingImage(Frame& top, KeyText* key) {
    NodeImage& image = pending_.emplace_back();
    if (key) {
      noteMemberKey(top, key);
      image.key = key;
      image.keyHash = key->hash;
    }
    return image;
  }
  void convert(Frame& frame, JsonKind kind);
  int32_t pop();
  bool layOutElements(size_t first, NodeImage& built);
  bool layOutElementList(size_t first, NodeImage& built);
  bool layOutMembers(size_t first, bool mayRepeatKeys, NodeImage& built);
  void dropDuplicateKeys(size_t first);
  JsonNode* place(const NodeImage& image, void* at, bool member);
  static void adoptChildren(JsonNode* container);
  void dropPlaced(size_t first, size_t placed, NodeImage& partial);
  void install(JsonNode* node, const NodeImage& built);

  void* carve(size_t bytes);
  void* carveText(size_t bytes);
  WideText* newText(std::u16string_view text);
  NumberToken* newToken(std::u16string_view token);

  JsonNode* target_;
  NodeHeap* heap_;
  const char16_t* text_;
  size_t length_;
  bool decodeUnicode_;
  bool fragment_;

  ScanState state_;
  OutsideStops stops_;
  bool lastTopIsNone_ = true;
  std::vector<Frame> frames_;       // open containers, innermost last
  std::vector<NodeImage> pending_;  // children of open containers not placed yet, by frame
  KeyInterner keys_;
  std::u16string valueScratch_;
  std::vector<int32_t> slots_;  // duplicate-key search of large Objects
  NodeHeap::Stretch stretch_;
  size_t carvedNodes_ = 0;  // nodes made from stretches, counted by the heap at the end
  uint32_t containerCount_ = 0;
};

void* Scanner::carve(size_t bytes) {
  bytes = NodeHeap::roundUp(bytes);
  if (static_cast<size_t>(stretch_.end - stretch_.cursor) < bytes) {
    heap_->giveBack(stretch_);
    if (!heap_->lease(stretch_, bytes)) return nullptr;
  }
  void* block = stretch_.cursor;
  stretch_.cursor += bytes;
  return block;
}

// Texts small enough for the free lists come from the stretch; larger ones from the heap (they go
// back to the C heap when freed).
void* Scanner::carveText(size_t bytes) {
  return NodeHeap::roundUp(bytes) <= NodeHeap::kLargest ? carve(bytes) : heap_->allocate(bytes);
}

WideText* Scanner::newText(std::u16string_view text) {
  void* memory = carveText(wideTextBytes(text.size()));
  return memory ? writeWideText(memory, text) : nullptr;
}

// A number token's ASCII bytes: every code unit of a number is below 128.
NumberToken* Scanner::newToken(std::u16string_view token) {
  auto* number = static_cast<NumberToken*>(carveText(numberTokenBytes(token.size())));
  if (!number) return nullptr;
  number->length = static_cast<uint32_t>(token.size());
  for (size_t k = 0; k < token.size(); ++k) number->bytes[k] = static_cast<char>(token[k]);
  return number;
}

int32_t Scanner::run() {
  int32_t code = kParseOk;
  for (size_t i = 0; code == kParseOk; ++i) {
    i = state_.openQuote ? nextInside(i) : stops_.next(i);
    if (i >= length_ || text_[i] == 0) {
      length_ = i < length_ ? i : length_;  // the text ends at its first NUL
      if (lastTopIsNone_ && !fragment_ && !readBareScalar()) code = kParseOutOfMemory;
      break;
    }
    const char16_t ch = text_[i];
    // The comma tested first and the stops that are rare outside strings last: parsing
    // twitter.json, citm_catalog.json and canada.json then takes 1.8, 1.2 and 0.2 % fewer
    // instructions, and json_bench's parse of ours is 1.045, 1.045 and 1.02 times as fast (paired
    // turns). With the quote first instead, canada.json took 1.1 % more.
    switch (ch) {
      case u'\\':
        [[unlikely]] if (state_.openQuote) state_.stringEscapes = true;
        // An escaped quote never opens or closes a string.
        if (i + 1 < length_ && (text_[i + 1] == u'"' || text_[i + 1] == u'\'' || text_[i + 1] == u'\\')) ++i;
        break;
      case u'"':
      case u'\'': {
        bool stop = false;
        code = quote(i, ch, stop);
        if (stop) return kParseOk;
        break;
      }
      // Inside a string the scan stops only at quotes, the backslash and NUL.
      case u'{':
        code = openContainer(i, JsonKind::Object);
        break;
      case u'[':
        code = openContainer(i, JsonKind::Array);
        break;
      case u':':
        [[unlikely]] code = colon(i);
        break;
      case u',':
        [[likely]] code = comma(i);
        break;
      case u']':
        code = closeArray(i);
        break;
      case u'}':
        code = closeObject(i);
        break;
      default:
        break;
    }
  }
  if (code == kParseOk && !frames_.empty()) code = kParseNoContainer;
  return code;
}

void Scanner::abandon() noexcept {
  NodeReaper reaper;
  for (NodeImage& image : pending_) reaper.dropImage(heap_, image);
  reaper.finish();
  pending_.clear();
  frames_.clear();
}

int32_t Scanner::openContainer(size_t i, JsonKind kind) {
  Frame* top = topFrame();
  noteTop(top);
  if (!top) {
    // The document's own container: the target, which keeps content of the same kind.
    const bool made = kind == JsonKind::Object ? makeObject(target_) : makeArray(target_);
    pushFrame(target_, 0, kind);
    frames_.back().direct = childCount(target_) > 0;
    if (!made) return kParseOutOfMemory;
    if (kind == JsonKind::Object) {
      state_.afterOpenObject(i, fragment_, false, false);
    } else {
      state_.afterOpenArray(i, fragment_);
    }
    return kParseOk;
  }
  const bool member = top->kind == JsonKind::Object;
  if (member) {
    const bool keyMissing = kind == JsonKind::Object
                                ? state_.keyStart == kNoPosition || (!fragment_ && state_.keyLength == 0)
                                : state_.keyStart == kNoPosition;
    if (keyMissing) return kParseMissingKey;
  }
  KeyText* key = nullptr;
  if (member && !(key = pendingKey(!fragment_))) return kParseOutOfMemory;
  if (top->direct) {
    JsonNode* node = kind == JsonKind::Object ? newObjectNode(heap_) : newArrayNode(heap_);
    if (!node) {
      dropKey(key);
      return kParseOutOfMemory;
    }
    const bool inserted = member ? putMember(top->node, key->view(), node) : appendElement(top->node, node);
    dropKey(key);
    if (!inserted) {
      release(node);
      return kParseInsertFailed;
    }
    pushFrame(node, 0, kind);
  } else {
    // Built where it stays: a copy of a just-written image would wait for its stores.
    NodeImage& image = pendingImage(*top, key);
    image.kind = kind;
    image.flags = kRunChildren;
    if (kind == JsonKind::Array && i + 1 < length_ && text_[i + 1] == u']' && stops_.pass(i + 1)) {
      // An empty Array, closed at once: its image is complete as it is, and it needs no frame, no
      // layout and no turn of the scan for its bracket (citm_catalog.json holds 8695: its parse
      // takes 6 % fewer instructions and is 1.07 times as fast, paired turns).
      state_.afterCloseArray();
      return kParseOk;
    }
    pushFrame(nullptr, pending_.size() - 1, kind);
  }
  if (kind == JsonKind::Object) {
    state_.afterOpenObject(i, fragment_, true, member);
  } else {
    state_.afterOpenArray(i, fragment_);
  }
  return kParseOk;
}

int32_t Scanner::quote(size_t& i, char16_t ch, bool& stop) {
  const Frame* top = topFrame();
  noteTop(top);
  if (!top) {
    if (fragment_) return kParseNoContainer;  // a fragment is never a bare string
    if (!state_.openQuote) {
      state_.openDocumentString(ch, i);
    } else if (ch == state_.openQuote) {
      // A document that is a bare string: taken exactly as it stands, the rest ignored.
      if (!setString(target_, range(state_.keyStart, i))) return kParseOutOfMemory;
      stop = true;
    }
    return kParseOk;
  }
  const bool key = top->kind == JsonKind::Object && !state_.afterColon;
  if (!key) state_.quotedValue = true;
  if (!state_.openQuote) {
    if (key) {
      state_.openKey(ch, i, fragment_);
    } else {
      state_.openValue(ch, i);
    }
    i = readString(i, key);
    // A key's closing quote is usually followed at once by its colon, the scan's next stop: taken
    // here, it is not found and dispatched again (parsing twitter.json and citm_catalog.json, 6 %
    // and 5 % fewer instructions, 1.08 and 1.05 times as fast, paired turns). The scan's next search
    // starts past it, so it need not be passed in the stops (passed, 1 % more instructions).
    if (key && !state_.openQuote && i + 1 < length_ && text_[i + 1] == u':') return colon(++i);
  } else if (ch == state_.openQuote) {
    if (key) {
      state_.closeKey(i);
    } else {
      state_.closeValue(i);
    }
  }
  return kParseOk;
}

// The rest of a key or value string just opened in a container. Inside it the scan would stop
// only at quotes, backslashes and NUL, and of these only the closing quote changes anything (the
// top stays as it is); so it is read here, closed when its quote comes, and the scan goes on
// after the returned index (the closing quote, or where the text ends).
size_t Scanner::readString(size_t i, bool key) {
  for (size_t j = i + 1;;) {
    j = nextInside(j);
    if (j >= length_ || text_[j] == 0) return j - 1;
    const char16_t c = text_[j];
    if (c == state_.openQuote) [[likely]] {  // the usual stop in a string
      if (key) {
        state_.closeKey(j);
      } else {
        state_.closeValue(j);
      }
      return j;
    }
    if (c == u'\\') {
      state_.stringEscapes = true;
      // An escaped quote never opens or closes a string.
      j += j + 1 < length_ && (text_[j + 1] == u'"' || text_[j + 1] == u'\'' || text_[j + 1] == u'\\') ? 2 : 1;
    } else {
      ++j;  // the other quote character
    }
  }
}

int32_t Scanner::colon(size_t i) {
  if (!fragment_ && state_.keyStart == kNoPosition) return kParseMissingKey;
  const Frame* top = topFrame();
  noteTop(top);
  if (!top) return kParseNoContainer;
  if (top->kind == JsonKind::Array) return kParseColonInArray;
  state_.afterColonMark(i, fragment_);
  return kParseOk;
}

int32_t Scanner::comma(size_t i) {
  const Frame* top = topFrame();
  noteTop(top);
  if (!top) return kParseNoContainer;
  const bool inArray = top->kind == JsonKind::Array;
  if (state_.valueStart == kNoPosition) {
    state_.afterIdleComma(i, fragment_, !inArray);
    return kParseOk;
  }
  const int32_t code = commitValue(i, inArray);
  if (code != kParseOk) return code;
  state_.afterCommit(i, fragment_);
  return kParseOk;
}

int32_t Scanner::closeArray(size_t i) {
  if (state_.valueStart == kNoPosition) return pop();
  if (!state_.quotedValue) {
    bool blank = true;
    for (size_t k = state_.valueStart; k < i && blank; ++k) blank = text_[k] <= 32;
    if (blank && state_.valueStart > 0 && state_.valueStart <= length_ && text_[state_.valueStart - 1] != u'[') {
      return kParseEmptyElement;
    }
  }
  int32_t code = commitValue(i, true);
  if (code == kParseOk) code = pop();
  state_.afterCloseArray();
  return code;
}

int32_t Scanner::closeObject(size_t i) {
  if (state_.valueStart == kNoPosition) return pop();
  int32_t code = commitValue(i, false);
  if (code == kParseOk) code = pop();
  state_.afterCloseObject();
  return code;
}

// Inlined into each rule that commits, with scalarImage inlined into it: as calls, their register
// saves and argument passing were 10 % of the instructions of parsing canada.json (inlined, the
// parse is 1.06 times as fast on canada, 1.03 on citm_catalog and twitter, paired turns).
[[gnu::always_inline]] inline int32_t Scanner::commitValue(size_t i, bool asElement) {
  // An unquoted value runs from just past an earlier stop up to this one, so its view needs none
  // of range's clamps (with them, parsing canada.json took 1 % more instructions and 1.04 times
  // as long, paired turns).
  const std::u16string_view token = state_.quotedValue
                                        ? range(state_.valueStart, std::min(state_.valueStart + state_.valueLength, i))
                                        : trimToken({text_ + state_.valueStart, i - state_.valueStart});
  if (asElement && !state_.quotedValue && token.empty()) return kParseOk;
  KeyText* key = nullptr;
  if (!asElement) {
    if (state_.keyStart == kNoPosition) return kParseMissingKey;
    if (!(key = pendingKey(true))) return kParseOutOfMemory;
  }
  Frame* top = topFrame();
  noteTop(top);
  if (!top) {
    dropKey(key);
    return kParseNoContainer;
  }
  if (top->direct) return insertDirectly(*top, token, key, asElement);
  if (asElement != (top->kind == JsonKind::Array)) convert(*top, asElement ? JsonKind::Array : JsonKind::Object);
  NodeImage& image = pendingImage(*top, key);
  if (!scalarImage(token, image)) {
    dropKey(key);
    pending_.pop_back();
    return kParseOutOfMemory;
  }
  return kParseOk;
}

[[gnu::always_inline]] inline bool Scanner::scalarImage(std::u16string_view token, NodeImage& image) {
  if (state_.quotedValue) {
    image.kind = JsonKind::String;
    // The scan saw every backslash of a string it closed; a value range that moved since (a later
    // colon) is searched afresh.
    const bool plain = state_.valueStart == state_.valueEscapesAt && !state_.valueEscapes;
    const std::u16string_view text = plain ? token : unescapeText(token, decodeUnicode_, valueScratch_);
    return (image.value.string = newText(text)) != nullptr;
  }
  // Numbers first: they are the usual unquoted values.
  const auto at = static_cast<size_t>(token.data() - text_);
  if (const PackedNumber packed = packNumber(token, at)) {
    image.kind = packed.kind;
    image.flags = kHasTextForm | kDigitsNumber;
    image.value.digits = packed.digits;
    image.aux = packed.layout;
    return true;
  }
  if (token == u"null"sv) {
    image.kind = JsonKind::Null;
    image.flags = kHasTextForm;
    return true;
  }
  if (token == u"true"sv || token == u"false"sv) {
    image.kind = JsonKind::Boolean;
    image.flags = kHasTextForm;
    image.value.boolean = token == u"true"sv ? 1 : 0;
    return true;
  }
  if (const auto kind = numberKindOf(token)) {
    image.kind = *kind;
    image.flags = kHasTextForm | kTokenNumber;
    if (!(image.value.token = newToken(token))) return false;
    if (*kind == JsonKind::Real) {
      image.value.token->value.real = parseRealText(token);
    } else {
      image.value.token->value.integer = parseIntegerText(token);
    }
    return true;
  }
  image.kind = JsonKind::Raw;
  return (image.value.text = newText(token)) != nullptr;
}

// Into a container that had content: the node is made and inserted at once, by the rules of
// appendElement and putMember.
int32_t Scanner::insertDirectly(Frame& top, std::u16string_view token, KeyText* key, bool asElement) {
  NodeImage image{};
  void* memory = scalarImage(token, image) ? heap_->allocateNode(sizeof(MemberNode)) : nullptr;
  if (!memory) {
    NodeReaper reaper;
    reaper.dropImage(heap_, image);
    dropKey(key);
    return kParseOutOfMemory;
  }
  JsonNode* node = place(image, memory, true);
  heap_->countParentless(1);  // a node made outside a container, as every node the inserts take
  const bool inserted = asElement ? appendElement(top.node, node) : putMember(top.node, key->view(), node);
  dropKey(key);
  if (!inserted) {
    release(node);
    return kParseInsertFailed;
  }
  return kParseOk;
}

// As appendElement on an Object and putMember on an Array do: the old children go first.
void Scanner::convert(Frame& frame, JsonKind kind) {
  NodeReaper reaper;
  for (size_t k = frame.firstChild; k < pending_.size(); ++k) reaper.dropImage(heap_, pending_[k]);
  reaper.finish();
  pending_.resize(frame.firstChild);
  frame.kind = kind;
}

// An image's bytes are a node's: an element's image has no key where the node's parent is, and
// the key hash is where the reference count is; kind, flags and aux lie where the node has them.
static_assert(sizeof(NodeImage) == sizeof(JsonNode));
static_assert(offsetof(NodeImage, value) == offsetof(JsonNode, value));
static_assert(offsetof(NodeImage, key) == offsetof(JsonNode, parent));
static_assert(offsetof(NodeImage, keyHash) == offsetof(JsonNode, refCount));
static_assert(offsetof(NodeImage, kind) == offsetof(JsonNode, kind));
static_assert(offsetof(NodeImage, flags) == offsetof(JsonNode, flags));
static_assert(offsetof(NodeImage, aux) == offsetof(JsonNode, aux));

// A node from its image at `at`; its children, placed already, learn their parent. The node is
// the image's bytes with its own fields written over: written field by field, parsing
// canada.json took 1 % more instructions and 1.02 times as long (paired turns).
JsonNode* Scanner::place(const NodeImage& image, void* at, bool member) {
  std::memcpy(at, &image, sizeof(JsonNode));
  auto* node = static_cast<JsonNode*>(at);
  node->refCount.store(1, std::memory_order_relaxed);
  if (member) {
    MemberNode* shaped = asMember(node);
    shaped->parent = nullptr;
    shaped->flags = static_cast<uint8_t>(image.flags | kMemberShape);
    shaped->keyText = image.key;
    shaped->keyHash = image.keyHash;
    shaped->nextInBucket = 0;
  }
  if (image.kind == JsonKind::Array || image.kind == JsonKind::Object) adoptChildren(node);
  return node;
}

// The children of a container just placed learn where it is.
void Scanner::adoptChildren(JsonNode* container) {
  if (container->flags & kRunChildren) {
    for (int32_t k = 0; k < container->aux; ++k)
      runChildAt(container->kind, container->value.run, k)->parent = container;
    return;
  }
  if (!container->value.list) return;
  const NodeList& list = container->kind == JsonKind::Array ? *container->value.list : container->value.table->order;
  for (int32_t k = 0; k < list.count; ++k) list.items[k]->parent = container;
}

// After a layout ran out of memory: the children placed so far leave the pending ones and are
// dropped with the partial container that holds them.
void Scanner::dropPlaced(size_t first, size_t placed, NodeImage& partial) {
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(first),
                 pending_.begin() + static_cast<std::ptrdiff_t>(first + placed));
  NodeReaper reaper;
  reaper.dropImage(heap_, partial);
  reaper.finish();
}

// Runs of up to a page come from the stretch; longer ones take whole pages of their own, the
// elements from each page's payload on; more than a run counts get runs of a page each under a
// pointer list.
bool Scanner::layOutElements(size_t first, NodeImage& built) {
  const size_t count = pending_.size() - first;
  built.flags = kRunChildren;
  built.value.run = nullptr;
  built.aux = 0;
  if (count == 0) return true;
  constexpr auto kPerPage = static_cast<size_t>(kElementsPerPage);
  if (count > static_cast<size_t>(kMaxElementRun)) return layOutElementList(first, built);
  JsonNode* run;
  if (count <= kPerPage) {
    run = static_cast<JsonNode*>(carve(count * sizeof(JsonNode)));
  } else {
    const size_t pages = (count + kPerPage - 1) / kPerPage;
    run = static_cast<JsonNode*>(heap_->leasePages(pages, (count - (pages - 1) * kPerPage) * sizeof(JsonNode)));
  }
  if (!run) return false;
  for (size_t k = 0; k < count; ++k) place(pending_[first + k], elementOfRun(run, static_cast<int32_t>(k)), false);
  carvedNodes_ += count;
  built.value.run = run;
  built.aux = static_cast<uint16_t>(count);
  return true;
}

bool Scanner::layOutElementList(size_t first, NodeImage& built) {
  const size_t count = pending_.size() - first;
  constexpr auto kPerPage = static_cast<size_t>(kElementsPerPage);
  auto* list = static_cast<NodeList*>(heap_->allocate(sizeof(NodeList)));
  if (!list) return false;
  list->items = static_cast<JsonNode**>(heap_->allocate(pointerBytes(count)));
  if (!list->items) {
    heap_->free(list, sizeof(NodeList));
    return false;
  }
  list->capacity = list->count = static_cast<int32_t>(count);
  for (size_t k = 0; k < count;) {
    const size_t n = std::min(count - k, kPerPage);
    auto* run = static_cast<JsonNode*>(carve(n * sizeof(JsonNode)));
    if (!run) {
      list->count = static_cast<int32_t>(k);
      NodeImage partial{};
      partial.kind = JsonKind::Array;
      partial.value.list = list;
      dropPlaced(first, k, partial);
      return false;
    }
    for (size_t j = 0; j < n; ++j, ++k) list->items[k] = place(pending_[first + k], run + j, false);
    carvedNodes_ += n;
  }
  built.flags = 0;
  built.value.list = list;
  return true;
}

// A later member with a key already present takes the earlier one's place, which is dropped.
void Scanner::dropDuplicateKeys(size_t first) {
  const size_t count = pending_.size() - first;
  size_t kept = first;
  NodeReaper reaper;
  const auto keep = [this, &kept, &reaper](size_t k, size_t earlier) {
    if (earlier < kept) {
      reaper.dropImage(heap_, pending_[earlier]);
      pending_[earlier] = pending_[k];
    } else {
      pending_[kept++] = pending_[k];
    }
  };
  if (count <= 16) {
    for (size_t k = first; k < pending_.size(); ++k) {
      size_t j = first;
      while (j < kept && pending_[j].key != pending_[k].key) ++j;
      keep(k, j);
    }
  } else {
    size_t size = 32;
    while (size < count * 2) size *= 2;
    slots_.assign(size, -1);
    for (size_t k = first; k < pending_.size(); ++k) {
      size_t at = pending_[k].key->hash & (size - 1);
      while (slots_[at] >= 0 && pending_[static_cast<size_t>(slots_[at])].key != pending_[k].key) {
        at = (at + 1) & (size - 1);
      }
      if (slots_[at] < 0) slots_[at] = static_cast<int32_t>(kept);
      keep(k, static_cast<size_t>(slots_[at]));
    }
  }
  if (kept == pending_.size()) return;
  reaper.finish();
  pending_.resize(kept);
}

bool Scanner::layOutMembers(size_t first, bool mayRepeatKeys, NodeImage& built) {
  if (mayRepeatKeys) dropDuplicateKeys(first);
  const size_t count = pending_.size() - first;
  built.flags = kRunChildren;
  built.value.run = nullptr;
  built.aux = 0;
  if (count == 0) return true;
  if (count <= static_cast<size_t>(kMaxMemberRun)) {
    auto* run = static_cast<MemberNode*>(carve(count * sizeof(MemberNode)));
    if (!run) return false;
    for (size_t k = 0; k < count; ++k) place(pending_[first + k], run + k, true);
    carvedNodes_ += count;
    built.value.run = run;
    built.aux = static_cast<uint16_t>(count);
    return true;
  }
  // The table and its arrays from the stretch too (written whole here, the buckets by
  // rebuildBuckets): the heap's lock and zero-filling were 1 % of the instructions of parsing
  // twitter.json.
  void* tableMemory = carveText(sizeof(MemberTable));
  if (!tableMemory) return false;
  auto* table = new (tableMemory) MemberTable{};
  NodeImage partial{};
  partial.kind = JsonKind::Object;
  partial.value.table = table;
  growthFor(static_cast<int32_t>(count), table->bucketCount, table->threshold);
  table->order.items = static_cast<JsonNode**>(carveText(pointerBytes(count)));
  table->buckets = static_cast<int32_t*>(carveText(sizeof(int32_t) * table->bucketCount));
  bool placed = table->order.items && table->buckets;
  table->order.capacity = static_cast<int32_t>(count);
  for (size_t k = 0; placed && k < count;) {
    const size_t n = std::min(count - k, kMembersPerRun);
    auto* run = static_cast<MemberNode*>(carve(n * sizeof(MemberNode)));
    placed = run != nullptr;
    for (size_t j = 0; placed && j < n; ++j, ++k) {
      table->order.items[k] = place(pending_[first + k], run + j, true);
      table->order.count = table->memberCount = static_cast<int32_t>(k + 1);
      ++carvedNodes_;
    }
  }
  if (!placed) {
    dropPlaced(first, static_cast<size_t>(table->order.count), partial);
    return false;
  }
  rebuildBuckets(*table);
  built.flags = 0;
  built.value.table = table;
  return true;
}

void Scanner::install(JsonNode* node, const NodeImage& built) {
  clearValue(node);  // its empty list or table
  node->kind = built.kind;
  node->value = built.value;
  node->flags = static_cast<uint8_t>((node->flags & kMemberShape) | built.flags);
  node->aux = built.aux;
  adoptChildren(node);
}

int32_t Scanner::pop() {
  // Closing more containers than were opened pops nothing and leaves the last top alone.
  if (frames_.empty()) return kParseOk;
  lastTopIsNone_ = false;
  // Field by field: the frame was written so just now, and a copy of it whole would wait.
  const Frame& top = frames_.back();
  const bool direct = top.direct;
  JsonNode* const node = top.node;
  const size_t image = top.image;
  const size_t firstChild = top.firstChild;
  const JsonKind kind = top.kind;
  const bool mayRepeatKeys = top.mayRepeatKeys;
  frames_.pop_back();
  if (direct) return kParseOk;
  NodeImage built{};
  built.kind = kind;
  const bool laidOut =
      kind == JsonKind::Array ? layOutElements(firstChild, built) : layOutMembers(firstChild, mayRepeatKeys, built);
  if (!laidOut) return kParseOutOfMemory;
  pending_.resize(firstChild);
  if (node) {
    install(node, built);
  } else {
    NodeImage& own = pending_[image];
    own.kind = built.kind;
    own.value = built.value;
    own.flags = built.flags;
    own.aux = built.aux;
  }
  return kParseOk;
}

// False when memory ran out.
bool Scanner::readBareScalar() {
  const std::u16string_view token = trimToken(range(0, length_));
  if (token == u"null"sv) return setNull(target_);
  if (token == u"true"sv || token == u"false"sv) return setBoolean(target_, token == u"true"sv);
  if (const auto kind = numberKindOf(token)) {
    return *kind == JsonKind::Real ? setReal(target_, parseRealText(token))
                                   : setInteger(target_, parseIntegerText(token));
  }
  return setRaw(target_, token);
}

int32_t scan(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode, bool fragment) noexcept {
  if (!target || !text) return kParseNoInput;
  if (length == 0 || text[0] == 0) return kParseOk;
  emptyValue(target);
  int32_t code;
  try {
    Scanner scanner(target, text, length, decodeUnicode, fragment);
    try {
      code = scanner.run();
    } catch (const std::bad_alloc&) {
      code = kParseOutOfMemory;
    }
    if (code != kParseOk) scanner.abandon();
  } catch (const std::bad_alloc&) {
    code = kParseOutOfMemory;
  }
  if (code != kParseOk) emptyValue(target);
  return code;
}

}  // namespace

int32_t parseDocument(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode) noexcept {
  return scan(target, text, length, decodeUnicode, false);
}

int32_t parseFragment(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode) noexcept {
  return scan(target, text, length, decodeUnicode, true);
}

}  // namespace corvalin::json
