// The texts of a scenario step. Escapes: \r \n \t \\ \" \{ \}. Placeholders: {name} stands
// for the value an earlier step captured or set under that name; {?name} in an expected
// text captures whatever stands there (up to the text that follows the placeholder, or to
// the end) under that name. A name is letters, digits, "_" and "-"; any other brace is text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::devhost {

using CapturedValues = std::map<std::string, std::string>;  // name -> UTF-8 value

// Where a received text first left the expected one.
struct Mismatch {
  size_t offset = 0;     // byte offset in the received text
  std::string expected;  // the expected bytes from there (code page 936)
};

class TextPattern {
 public:
  // False with `error` (UTF-8) on a bad escape, an unknown name, or two captures in a row.
  static bool compile(std::string_view raw, const CapturedValues& values, TextPattern* pattern, std::string* error);

  bool hasCaptures() const;
  // The text as code page 936 bytes; meant for patterns without captures.
  std::string text() const;
  // The expected text for a report: UTF-8, escaped, captures shown as {?name}.
  std::string display() const;

  // Compares byte for byte (code page 936). On a match the captures are added to `values`.
  bool match(std::string_view received, CapturedValues* values, Mismatch* mismatch) const;

 private:
  struct Piece {
    bool capture = false;
    std::string text;  // code page 936 bytes, or the capture's name
  };
  std::vector<Piece> pieces_;
};

// A plugin text (code page 936) as one line of UTF-8 with its control characters escaped.
std::string quoted(std::string_view cp936);

// The bytes as hexadecimal pairs, at most `limit` of them.
std::string hexBytes(std::string_view bytes, size_t limit);

}  // namespace corvalin::devhost
