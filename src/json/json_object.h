// The JSON engine: the plugin's own JSON documents. Nodes and ownership, the lenient parser, the
// writer, paths and this handle class. Uses only the OS seam (code page 936 conversion).
//
// A JsonObject is a handle holding one counted reference to a value, normally a document's root;
// copying a handle shares the value, destroying it drops the reference. Methods name the value
// they work on by a path from the held value (a.b[2].c; the empty path is the held value). Each
// has a text form taking and returning code page 936 bytes and a wide form (suffix W) on UTF-16;
// text arguments are read up to their first NUL. Nothing throws: a method that finds nothing or
// fails answers false, 0, -1, the empty text or a document-less handle.
//
// Lookups only read, so several threads may look up one document at once; every other method
// changes the document and must not run while another thread uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::json {

struct JsonNode;

// The parser's result code: 0 on success, a negative code otherwise (see json_parser.h). Tests
// true on success, and compares with the code.
struct ParseResult {
  int32_t code;

  explicit operator bool() const { return code == 0; }
  friend bool operator==(ParseResult r, int32_t c) { return r.code == c; }
};

class JsonObject {
 public:
  JsonObject() noexcept = default;  // a document-less handle
  ~JsonObject();
  JsonObject(const JsonObject& other) noexcept;  // shares the held value
  JsonObject& operator=(const JsonObject& other) noexcept;
  JsonObject(JsonObject&& other) noexcept;
  JsonObject& operator=(JsonObject&& other) noexcept;

  // Holds a new empty Object, then parses `text` into it when one is given. Other handles on the
  // old value keep it.
  [[nodiscard]] ParseResult reset(std::string_view text = {}, bool decodeUnicode = false) noexcept;
  [[nodiscard]] ParseResult resetW(std::u16string_view text = {}, bool decodeUnicode = false) noexcept;
  void clear() noexcept;                                 // the handle becomes document-less
  JsonNode* rootNode() const noexcept { return root_; }  // borrowed
  void attachRoot(JsonNode* node) noexcept;              // takes a reference; null changes nothing

  // Detached values allocated alongside the held value.
  JsonObject createObject() const noexcept;
  JsonObject createArray() const noexcept;
  JsonObject createNull() const noexcept;
  JsonObject createBoolean(bool value) const noexcept;
  JsonObject createStringW(std::u16string_view text) const noexcept;
  JsonObject createString(std::string_view text) const noexcept;
  JsonObject createReal(double value) const noexcept;
  JsonObject createInteger(int64_t value) const noexcept;

  // Parses into the held value in place (an empty Object is made first for a document-less
  // handle); every handle sharing it sees the result. The empty text succeeds and changes nothing;
  // a failure leaves the value emptied.
  [[nodiscard]] ParseResult parseW(std::u16string_view text, bool decodeUnicode = false) noexcept;
  [[nodiscard]] ParseResult parse(std::string_view text, bool decodeUnicode = false) noexcept;

  std::u16string toTextW(std::u16string_view path = {}, bool pretty = false, bool escape = true) const noexcept;
  // `unquote` drops the double quotes around a String's text.
  std::string toText(std::string_view path = {}, bool pretty = false, bool escape = true,
                     bool unquote = true) const noexcept;

  int32_t kindOf(std::string_view path = {}) const noexcept;  // a JsonKind code; -1 when nothing is found
  int32_t kindOfW(std::u16string_view path = {}) const noexcept;
  JsonObject parentOf(std::string_view path = {}) const noexcept;
  JsonObject parentOfW(std::u16string_view path = {}) const noexcept;
  int32_t countOf(std::string_view path = {}) const noexcept;
  int32_t countOfW(std::u16string_view path = {}) const noexcept;

  void detachFromParent() noexcept;
  [[nodiscard]] bool deleteMemberW(std::u16string_view path, std::u16string_view key) noexcept;
  [[nodiscard]] bool deleteMemberW(std::u16string_view key) noexcept { return deleteMemberW({}, key); }
  [[nodiscard]] bool deleteMember(std::string_view path, std::string_view key) noexcept;
  [[nodiscard]] bool deleteMember(std::string_view key) noexcept { return deleteMember({}, key); }
  [[nodiscard]] bool deleteElement(std::string_view path, int32_t index) noexcept;
  [[nodiscard]] bool deleteElement(int32_t index) noexcept { return deleteElement(std::string_view(), index); }
  [[nodiscard]] bool deleteElementW(std::u16string_view path, int32_t index) noexcept;
  [[nodiscard]] bool deleteElementW(int32_t index) noexcept { return deleteElementW(std::u16string_view(), index); }
  void clearAt(std::string_view path = {}) noexcept;
  void clearAtW(std::u16string_view path = {}) noexcept;

  // The methods taking another handle store a deep copy of its value.
  [[nodiscard]] bool storeMember(std::string_view path, std::string_view key, const JsonObject& value) noexcept;
  [[nodiscard]] bool storeMember(std::string_view key, const JsonObject& value) noexcept {
    return storeMember({}, key, value);
  }
  [[nodiscard]] bool storeMemberW(std::u16string_view path, std::u16string_view key, const JsonObject& value) noexcept;
  [[nodiscard]] bool storeMemberW(std::u16string_view key, const JsonObject& value) noexcept {
    return storeMemberW({}, key, value);
  }
  JsonObject memberOf(std::string_view path, std::string_view key) const noexcept;
  JsonObject memberOf(std::string_view key) const noexcept { return memberOf({}, key); }
  JsonObject memberOfW(std::u16string_view path, std::u16string_view key) const noexcept;
  JsonObject memberOfW(std::u16string_view key) const noexcept { return memberOfW({}, key); }
  std::u16string keyOfW(std::u16string_view path = {}) const noexcept;
  std::string keyOf(std::string_view path = {}) const noexcept;
  [[nodiscard]] bool appendCopy(std::string_view path, const JsonObject& value) noexcept;
  [[nodiscard]] bool appendCopy(const JsonObject& value) noexcept { return appendCopy(std::string_view(), value); }
  [[nodiscard]] bool appendCopyW(std::u16string_view path, const JsonObject& value) noexcept;
  [[nodiscard]] bool appendCopyW(const JsonObject& value) noexcept { return appendCopyW(std::u16string_view(), value); }
  [[nodiscard]] bool insertCopy(std::string_view path, int32_t index, const JsonObject& value) noexcept;
  [[nodiscard]] bool insertCopy(int32_t index, const JsonObject& value) noexcept {
    return insertCopy(std::string_view(), index, value);
  }
  [[nodiscard]] bool insertCopyW(std::u16string_view path, int32_t index, const JsonObject& value) noexcept;
  [[nodiscard]] bool insertCopyW(int32_t index, const JsonObject& value) noexcept {
    return insertCopyW(std::u16string_view(), index, value);
  }
  JsonObject childAt(std::string_view path, int32_t index) const noexcept;
  JsonObject childAt(int32_t index) const noexcept { return childAt(std::string_view(), index); }
  JsonObject childAtW(std::u16string_view path, int32_t index) const noexcept;
  JsonObject childAtW(int32_t index) const noexcept { return childAtW(std::u16string_view(), index); }
  [[nodiscard]] bool storeElement(std::string_view path, int32_t index, const JsonObject& value) noexcept;
  [[nodiscard]] bool storeElement(int32_t index, const JsonObject& value) noexcept {
    return storeElement(std::string_view(), index, value);
  }
  [[nodiscard]] bool storeElementW(std::u16string_view path, int32_t index, const JsonObject& value) noexcept;
  [[nodiscard]] bool storeElementW(int32_t index, const JsonObject& value) noexcept {
    return storeElementW(std::u16string_view(), index, value);
  }
  bool existsW(std::u16string_view path) const noexcept;
  bool exists(std::string_view path) const noexcept;
  JsonObject valueAt(std::string_view path) noexcept;  // shared; the path is created when missing
  JsonObject valueAtW(std::u16string_view path) noexcept;

  // The store methods create the path when it is missing and convert what stands in the way.
  [[nodiscard]] bool storeString(std::string_view path, std::string_view text) noexcept;
  [[nodiscard]] bool storeString(std::string_view text) noexcept { return storeString({}, text); }
  [[nodiscard]] bool storeStringW(std::u16string_view path, std::u16string_view text) noexcept;
  [[nodiscard]] bool storeStringW(std::u16string_view text) noexcept { return storeStringW({}, text); }
  [[nodiscard]] bool storeNullW(std::u16string_view path = {}) noexcept;
  [[nodiscard]] bool storeNull(std::string_view path = {}) noexcept;
  [[nodiscard]] bool storeBooleanW(std::u16string_view path, bool value) noexcept;
  [[nodiscard]] bool storeBooleanW(bool value) noexcept { return storeBooleanW(std::u16string_view(), value); }
  [[nodiscard]] bool storeBoolean(std::string_view path, bool value) noexcept;
  [[nodiscard]] bool storeBoolean(bool value) noexcept { return storeBoolean(std::string_view(), value); }
  [[nodiscard]] bool storeBoolean(const char* path, bool value) noexcept {
    return storeBoolean(std::string_view(path), value);
  }
  [[nodiscard]] bool storeRealW(std::u16string_view path, double value) noexcept;
  [[nodiscard]] bool storeRealW(double value) noexcept { return storeRealW(std::u16string_view(), value); }
  [[nodiscard]] bool storeReal(std::string_view path, double value) noexcept;
  [[nodiscard]] bool storeReal(double value) noexcept { return storeReal(std::string_view(), value); }
  [[nodiscard]] bool storeIntegerW(std::u16string_view path, int64_t value) noexcept;
  [[nodiscard]] bool storeIntegerW(int64_t value) noexcept { return storeIntegerW(std::u16string_view(), value); }
  [[nodiscard]] bool storeInteger(std::string_view path, int64_t value) noexcept;
  [[nodiscard]] bool storeInteger(int64_t value) noexcept { return storeInteger(std::string_view(), value); }

  std::string getTextForm(std::string_view path = {}) const noexcept;
  std::u16string getTextFormW(std::u16string_view path = {}) const noexcept;
  std::string getString(std::string_view path = {}) const noexcept;
  std::u16string getStringW(std::u16string_view path = {}) const noexcept;
  bool getBooleanW(std::u16string_view path = {}) const noexcept;
  bool getBoolean(std::string_view path = {}) const noexcept;
  double getRealW(std::u16string_view path = {}) const noexcept;
  double getReal(std::string_view path = {}) const noexcept;
  int64_t getIntegerW(std::u16string_view path = {}) const noexcept;
  int64_t getInteger(std::string_view path = {}) const noexcept;
  // An Object's keys in order replace the array's content (also for an empty Object); any other
  // value leaves the array alone and gives 0.
  int32_t getKeysW(std::u16string_view path, std::vector<std::u16string>& keys) const noexcept;
  int32_t getKeysW(std::vector<std::u16string>& keys) const noexcept { return getKeysW({}, keys); }
  int32_t getKeys(std::string_view path, std::vector<std::string>& keys) const noexcept;
  int32_t getKeys(std::vector<std::string>& keys) const noexcept { return getKeys({}, keys); }
  // One shared handle per child replaces the array's content; with no children the array is
  // left alone and the result is 0.
  int32_t getChildrenW(std::u16string_view path, std::vector<JsonObject>& children) const noexcept;
  int32_t getChildrenW(std::vector<JsonObject>& children) const noexcept { return getChildrenW({}, children); }
  int32_t getChildren(std::string_view path, std::vector<JsonObject>& children) const noexcept;
  int32_t getChildren(std::vector<JsonObject>& children) const noexcept { return getChildren({}, children); }
  JsonObject cloneAtW(std::u16string_view path = {}) noexcept;
  JsonObject cloneAt(std::string_view path = {}) noexcept;
  // Orders an Object's members by key with the locale's word sort (not stable).
  [[nodiscard]] bool sortMembersW(std::u16string_view path = {}, bool descending = false) noexcept;
  [[nodiscard]] bool sortMembersW(bool descending) noexcept { return sortMembersW(std::u16string_view(), descending); }
  [[nodiscard]] bool sortMembers(std::string_view path = {}, bool descending = false) noexcept;
  [[nodiscard]] bool sortMembers(bool descending) noexcept { return sortMembers(std::string_view(), descending); }
  [[nodiscard]] bool sortMembers(const char* path, bool descending = false) noexcept {
    return sortMembers(std::string_view(path), descending);
  }
  // Merges a fragment (an Object or Array text) into the value at the path.
  [[nodiscard]] bool mergeTextW(std::u16string_view path, std::u16string_view text, bool decodeUnicode = false,
                                bool addMissing = false) noexcept;
  [[nodiscard]] bool mergeText(std::string_view path, std::string_view text, bool decodeUnicode = false,
                               bool addMissing = false) noexcept;
  [[nodiscard]] bool mergeMembers(std::string_view path, const JsonObject& source) noexcept;
  [[nodiscard]] bool mergeMembers(const JsonObject& source) noexcept { return mergeMembers({}, source); }
  [[nodiscard]] bool appendAll(std::string_view path, const JsonObject& source) noexcept;
  [[nodiscard]] bool appendAll(const JsonObject& source) noexcept { return appendAll({}, source); }

 private:
  static JsonObject handleOn(JsonNode* node) noexcept;
  JsonNode* lookUp(std::u16string_view path) const noexcept;
  JsonNode* lookUp(std::string_view path) const noexcept;
  JsonNode* reach(std::u16string_view path) noexcept;
  JsonNode* reach(std::string_view path) noexcept;

  JsonNode* root_ = nullptr;
};

}  // namespace corvalin::json
