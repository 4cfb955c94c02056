// The JSON engine against its previous implementation on the same outside text: every parse
// entry point, the writer in each mode, lookups by text and wide paths, a walk over every value,
// a run of edits chosen by the input, and a re-parse of what was written. Each engine records
// every result in a transcript; the two transcripts must be equal byte for byte.
//
// Input layout (as json_fuzz): one byte of options, one byte giving the length of a path, the
// path, the text. The options also choose the edits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_object.h"
#include "old_engine/json_object.h"

namespace {

std::u16string wideOf(std::string_view bytes) {
  std::u16string wide(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < wide.size(); ++k) {
    wide[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                    (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  }
  return wide;
}

// The creating walk pads Arrays up to any index it is given: a store path whose index has more
// than two digits would only measure memory, so it is replaced by the empty path.
template <typename Char>
std::basic_string_view<Char> storable(std::basic_string_view<Char> path) {
  size_t digits = 0;
  bool inside = false;
  for (Char c : path) {
    if (c == Char('[')) {
      inside = true;
      digits = 0;
    } else if (c == Char(']')) {
      inside = false;
    } else if (inside && c >= Char('0') && c <= Char('9') && ++digits > 2) {
      return {};
    }
  }
  return path;
}

class Transcript {
 public:
  void add(const char* what, int64_t value) { line(what).append(std::to_string(value)); }
  void add(const char* what, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    line(what).append(std::to_string(bits));
  }
  void add(const char* what, std::string_view text) { line(what).append(text); }
  void add(const char* what, std::u16string_view text) {
    std::string& out = line(what);
    for (char16_t c : text) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
  }
  const std::string& text() const { return text_; }

 private:
  std::string& line(const char* what) {
    text_.push_back('\n');
    text_.append(what).push_back('=');
    return text_;
  }
  std::string text_;
};

template <typename Doc>
void recordValue(Transcript& t, const Doc& value) {
  t.add("kind", int64_t{value.kindOf()});
  t.add("count", int64_t{value.countOf()});
  t.add("textForm", value.getTextFormW());
  t.add("string", value.getStringW());
  t.add("real", value.getRealW());
  t.add("integer", value.getIntegerW());
  t.add("boolean", int64_t{value.getBooleanW()});
  t.add("key", value.keyOfW());
  t.add("parentKind", int64_t{value.parentOf().kindOf()});
}

// Every value of the document, depth first through the handles of getChildrenW, up to a bound.
template <typename Doc>
void recordWalk(Transcript& t, const Doc& root) {
  std::vector<Doc> pending{root};
  for (int visited = 0; !pending.empty() && visited < 4000; ++visited) {
    Doc value = pending.back();
    pending.pop_back();
    recordValue(t, value);
    std::vector<Doc> children;
    t.add("children", int64_t{value.getChildrenW(children)});
    std::vector<std::u16string> keys;
    t.add("keys", int64_t{value.getKeysW(keys)});
    for (const std::u16string& key : keys) t.add("k", key);
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
}

template <typename Doc>
void recordLookups(Transcript& t, Doc& doc, std::string_view path, std::u16string_view widePath) {
  t.add("kindOf", int64_t{doc.kindOf(path)});
  t.add("countOf", int64_t{doc.countOf(path)});
  t.add("getInteger", doc.getInteger(path));
  t.add("getReal", doc.getReal(path));
  t.add("getBoolean", int64_t{doc.getBoolean(path)});
  t.add("getString", doc.getString(path));
  t.add("getTextForm", doc.getTextForm(path));
  t.add("exists", int64_t{doc.exists(path)});
  t.add("existsW", int64_t{doc.existsW(widePath)});
  t.add("keyOf", doc.keyOf(path));
  t.add("parentOf", doc.parentOf(path).toTextW());
  t.add("memberOf", doc.memberOf(path, path).toText());
  t.add("memberOfW", doc.memberOfW(u"", widePath).toTextW());
  t.add("childAt", doc.childAt(path, static_cast<int32_t>(path.size()) - 1).getTextFormW());
  t.add("childAtW", doc.childAtW(widePath, 0).toTextW());
  t.add("getIntegerW", doc.getIntegerW(widePath));
  t.add("getRealW", doc.getRealW(widePath));
  t.add("getStringW", doc.getStringW(widePath));
  t.add("kindOfW", int64_t{doc.kindOfW(widePath)});
  std::vector<std::string> keys{"untouched"};
  t.add("getKeys", int64_t{doc.getKeys(path, keys)});
  for (const std::string& key : keys) t.add("k", key);
  std::vector<Doc> children(1);
  t.add("getChildren", int64_t{doc.getChildren(path, children)});
  t.add("children", int64_t(children.size()));
  t.add("toText", doc.toText(path, true, false, true));
  t.add("toTextW", doc.toTextW(widePath, false, true));
}

template <typename Doc>
void recordDocument(Transcript& t, const Doc& doc) {
  t.add("compact", doc.toTextW());
  t.add("pretty", doc.toTextW({}, true, false));
  t.add("narrow", doc.toText({}, false, true, false));
  recordWalk(t, doc);
}

template <typename Doc>
void edit(Transcript& t, Doc& doc, unsigned choice, std::string_view path, std::u16string_view widePath,
          std::string_view text, bool decodeUnicode, bool addMissing) {
  const std::string_view storePath = storable(path);
  const std::u16string_view storeWide = storable(widePath);
  const std::string_view key = path.substr(path.size() / 2);
  const int32_t index = static_cast<int32_t>(text.size() % 7) - 1;
  switch (choice % 16) {
    case 0:
      t.add("storeString", int64_t{doc.storeString(storePath, text.substr(0, 12))});
      break;
    case 1:
      t.add("storeInteger", int64_t{doc.storeInteger(storePath, static_cast<int64_t>(text.size()) * -7919)});
      break;
    case 2:
      t.add("storeRealW", int64_t{doc.storeRealW(storeWide, static_cast<double>(text.size()) / 7.0)});
      break;
    case 3:
      t.add("deleteMember", int64_t{doc.deleteMember(storePath, key)});
      break;
    case 4:
      t.add("deleteElement", int64_t{doc.deleteElement(storePath, index)});
      break;
    case 5:
      t.add("storeElement", int64_t{doc.storeElement(storePath, index, doc.createString(key))});
      break;
    case 6:
      t.add("insertCopy", int64_t{doc.insertCopy(storePath, index, doc.cloneAt(storePath))});
      break;
    case 7:
      t.add("mergeText", int64_t{doc.mergeText(storePath, text.substr(text.size() / 3), decodeUnicode, addMissing)});
      break;
    case 8:
      t.add("sortMembers", int64_t{doc.sortMembers(path, addMissing)});
      break;
    case 9:
      doc.clearAt(storePath);
      break;
    case 10: {
      Doc member = doc.memberOf(path, key);
      member.detachFromParent();
      t.add("detached", member.toTextW());
      break;
    }
    case 11:
      t.add("storeMember", int64_t{doc.storeMember(storePath, key, doc.cloneAt())});
      break;
    case 12:
      // A copy, not the document itself: the previous engine read an argument that the walk to
      // the target had converted as if it were still of its old kind.
      t.add("mergeMembers", int64_t{doc.mergeMembers(storePath, doc.cloneAt())});
      t.add("appendAll", int64_t{doc.appendAll(storePath, doc.cloneAt())});
      break;
    case 13: {
      Doc inner = doc.valueAtW(storeWide);
      t.add("innerParse", int64_t{inner.parse(text.substr(text.size() / 2), decodeUnicode).code});
      break;
    }
    case 14:
      t.add("storeBooleanW", int64_t{doc.storeBooleanW(storeWide, addMissing)});
      t.add("storeNull", int64_t{doc.storeNull(storePath)});
      break;
    default:
      t.add("mergeTextW", int64_t{doc.mergeTextW(storeWide, wideOf(text), decodeUnicode, addMissing)});
      break;
  }
}

template <typename Doc>
std::string transcriptOf(const uint8_t* data, size_t size) {
  const uint8_t options = data[0];
  const size_t pathLength = data[1] % 32 < size - 2 ? data[1] % 32 : size - 2;
  const std::string_view path(reinterpret_cast<const char*>(data + 2), pathLength);
  const std::string_view text(reinterpret_cast<const char*>(data + 2 + pathLength), size - 2 - pathLength);
  const std::u16string widePath = wideOf(path);
  const bool decodeUnicode = (options & 4) != 0;
  const bool addMissing = (options & 8) != 0;

  Transcript t;
  Doc doc;
  switch (options & 3) {
    case 0:
      t.add("parse", int64_t{doc.parse(text, decodeUnicode).code});
      break;
    case 1:
      t.add("parseW", int64_t{doc.parseW(wideOf(text), decodeUnicode).code});
      break;
    case 2:
      t.add("reset", int64_t{doc.reset("{\"a\":{\"b\":[1,2,{\"c\":null}]},\"d\":\"x\"}").code});
      t.add("mergeText", int64_t{doc.mergeText(storable(path), text, decodeUnicode, addMissing)});
      break;
    default:
      t.add("resetW", int64_t{doc.resetW(u"[{\"a\":1},{\"a\":{\"b\":true}}]").code});
      t.add("mergeTextW",
            int64_t{doc.mergeTextW(storable(std::u16string_view(widePath)), wideOf(text), decodeUnicode, addMissing)});
      break;
  }
  recordDocument(t, doc);
  recordLookups(t, doc, path, widePath);
  unsigned choices = options >> 4;
  for (size_t k = 0; k < text.size() && k < 4; ++k) choices = choices * 16 + static_cast<uint8_t>(text[k]);
  for (int round = 0; round < 4; ++round, choices /= 16) {
    edit(t, doc, choices, path, widePath, text, decodeUnicode, addMissing);
    t.add("afterEdit", doc.toTextW());
  }
  recordDocument(t, doc);
  Doc again;
  t.add("reparse", int64_t{again.parseW(doc.toTextW(), decodeUnicode).code});
  recordDocument(t, again);
  return t.text();
}

// The transcript line around byte `at`, printable.
std::string lineAround(const std::string& text, size_t at) {
  const size_t begin = at >= text.size() || text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at);
  std::string line;
  for (size_t k = begin; k < text.size() && k < begin + 160 && (k == begin || text[k] != '\n'); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c >= 32 && c < 127) {
      line.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      line += hex;
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string now = transcriptOf<corvalin::json::JsonObject>(data, size);
  const std::string before = transcriptOf<corvalin::json_old::JsonObject>(data, size);
  if (now == before) return 0;
  size_t at = 0;
  while (at < now.size() && at < before.size() && now[at] == before[at]) ++at;
  std::fprintf(stderr, "engines differ at transcript byte %zu\n  new: %s\n  old: %s\n", at, lineAround(now, at).c_str(),
               lineAround(before, at).c_str());
  std::abort();
}
