// Outside JSON text through every entry point that reads it (parse, parseW, mergeText,
// mergeTextW), then the writer and path lookups on whatever document results.
//
// Results are not held to anything here: the targets look for crashes, hangs and leaks.
//
// Input layout: one byte of options, one byte giving the length of a path, the path, the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_object.h"

using corvalin::json::JsonObject;

namespace {

std::u16string wideOf(std::string_view bytes) {
  std::u16string wide(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < wide.size(); ++k) {
    wide[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                    (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  }
  return wide;
}

void lookUp(JsonObject& doc, std::string_view path) {
  const std::u16string widePath = wideOf(path);
  doc.kindOf(path);
  doc.countOf(path);
  doc.getInteger(path);
  doc.getReal(path);
  doc.getBoolean(path);
  doc.getString(path);
  doc.getTextForm(path);
  doc.exists(path);
  doc.keyOf(path);
  doc.parentOf(path).kindOf();
  doc.memberOf(path, path).toText();
  doc.childAt(path, static_cast<int32_t>(path.size()) - 1).getTextFormW();
  doc.getIntegerW(widePath);
  std::vector<std::string> keys;
  doc.getKeys(path, keys);
  std::vector<JsonObject> children;
  doc.getChildren(path, children);
  for (JsonObject& child : children) child.toTextW();
  doc.toText(path, true, false, true);
  static_cast<void>(doc.sortMembers(path, path.size() % 2 == 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t options = data[0];
  const size_t pathLength = data[1] % 32 < size - 2 ? data[1] % 32 : size - 2;
  const std::string_view path(reinterpret_cast<const char*>(data + 2), pathLength);
  const std::string_view text(reinterpret_cast<const char*>(data + 2 + pathLength), size - 2 - pathLength);
  // The creating walk pads Arrays up to any index it is given, so the paths of the storing calls
  // carry no brackets: a large index would only measure memory.
  const std::string_view storePath = path.find('[') == std::string_view::npos ? path : std::string_view();
  const bool decodeUnicode = (options & 4) != 0;
  const bool addMissing = (options & 8) != 0;

  JsonObject doc;
  switch (options & 3) {
    case 0:
      static_cast<void>(doc.parse(text, decodeUnicode));
      break;
    case 1:
      static_cast<void>(doc.parseW(wideOf(text), decodeUnicode));
      break;
    case 2:
      if (!doc.parse("{\"a\":{\"b\":[1,2,{\"c\":null}]},\"d\":\"x\"}")) __builtin_trap();
      static_cast<void>(doc.mergeText(storePath, text, decodeUnicode, addMissing));
      break;
    default:
      if (!doc.parse("[{\"a\":1},{\"a\":{\"b\":true}}]")) __builtin_trap();
      {
        const std::u16string widePath = wideOf(path);
        const bool plain = widePath.find(u'[') == std::u16string::npos;
        static_cast<void>(doc.mergeTextW(plain ? widePath : std::u16string(), wideOf(text), decodeUnicode, addMissing));
      }
      break;
  }
  const std::u16string written = doc.toTextW();
  doc.toText({}, true);
  doc.toTextW({}, false, false);
  lookUp(doc, path);
  static_cast<void>(doc.storeString(storePath, text.substr(0, 8)));
  doc.cloneAt(storePath).toText();
  JsonObject again;
  static_cast<void>(again.parseW(written, decodeUnicode));
  again.toTextW();
  return 0;
}
