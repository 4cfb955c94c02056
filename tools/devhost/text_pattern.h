// The texts of a scenario step. Escapes: \r \n \t \\ \" \{ \}. Placeholders: {name} stands
// for the value an earlier step captured or set under that name; {?name} in an expected
// text captures whatever stands there (up to the text that follows the placeholder, or to
// the end) under that name. A name is letters, digits, "_" and "-"; any other brace is text.
//
// A text is read once, when its scenario is checked (parse), and given its values when its
// step runs (bind), because a placeholder may name a value captured by an earlier step.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::devhost {

using CapturedValues = std::map<std::string, std::string>;  // name -> UTF-8 value

// True for a text that may name a value: letters, digits, "_" and "-", at least one.
bool isValueName(std::string_view name);

// Where a received text first left the expected one.
struct Mismatch {
  size_t offset = 0;     // byte offset in the received text
  std::string expected;  // the expected bytes from there (code page 936)
};

class TextPattern {
 public:
  // Reads the escapes and placeholders of a raw text (UTF-8). False with `error` (UTF-8)
  // on a bad escape or two captures in a row.
  static bool parse(std::string_view raw, TextPattern* pattern, std::string* error);

  // The names the text uses ({name}) and those it captures ({?name}), in order.
  std::vector<std::string> references() const;
  std::vector<std::string> captures() const;

  // The text with every {name} replaced by its value. False with `error` for a name that
  // has no value, or for a value so empty that two captures would touch.
  bool bind(const CapturedValues& values, TextPattern* bound, std::string* error) const;

  // The text as code page 936 bytes; meant for bound texts without captures.
  std::string text() const;
  // The text for a report or an echo: UTF-8, escaped, captures shown as {?name}.
  std::string display() const;

  // Compares a bound text byte for byte (code page 936). On a match the captures are added
  // to `values`.
  bool match(std::string_view received, CapturedValues* values, Mismatch* mismatch) const;

 private:
  enum class PieceKind { kText, kReference, kCapture };
  struct Piece {
    PieceKind kind = PieceKind::kText;
    std::string text;  // code page 936 bytes, or the name
  };
  void append(Piece piece);
  std::vector<Piece> pieces_;
};

// A plugin text (code page 936) as one line of UTF-8 with its control characters escaped.
std::string quoted(std::string_view cp936);

// The bytes as hexadecimal pairs, at most `limit` of them.
std::string hexBytes(std::string_view bytes, size_t limit);

}  // namespace corvalin::devhost
