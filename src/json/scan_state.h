// The parser's scanner state: the quote of the string being read and the positions of the
// pending key and value, with one named reset for each step of the scan that sets them.
#pragma once

#include <cstddef>

namespace corvalin::json {

constexpr size_t kNoPosition = static_cast<size_t>(-1);

struct ScanState {
  char16_t openQuote = 0;  // the quote of the string being scanned, or 0
  size_t keyStart = kNoPosition;
  size_t keyLength = 0;    // 0 while not yet measured
  bool keyQuoted = false;  // the pending key was closed by a quote, so its length is measured
  size_t valueStart = kNoPosition;
  size_t valueLength = 0;  // of a quoted value
  bool afterColon = false;
  bool quotedValue = false;
  bool stringEscapes = false;           // a backslash was seen in the string being scanned
  bool valueEscapes = false;            // ... in the last quoted value closed,
  size_t valueEscapesAt = kNoPosition;  // which started here

  void forgetKey() {
    keyLength = 0;
    keyQuoted = false;
  }
  void afterOpenObject(size_t i, bool fragment, bool nested, bool member) {
    afterColon = false;
    quotedValue = false;
    if (!fragment) {
      valueLength = 0;
      forgetKey();
      valueStart = kNoPosition;
      keyStart = i + 1;
    } else if (nested) {
      valueStart = kNoPosition;
      keyStart = kNoPosition;
      if (member) forgetKey();
    }
  }
  void afterOpenArray(size_t i, bool fragment) {
    afterColon = false;
    quotedValue = false;
    valueStart = i + 1;
    if (!fragment) {
      valueLength = 0;
      forgetKey();
      keyStart = kNoPosition;
    }
  }
  void openDocumentString(char16_t quote, size_t i) {
    openQuote = quote;
    keyStart = i + 1;
    valueLength = 0;
    forgetKey();
    valueStart = kNoPosition;
    stringEscapes = false;
  }
  void openKey(char16_t quote, size_t i, bool fragment) {
    openQuote = quote;
    keyStart = i + 1;
    if (!fragment) {
      keyLength = 0;
      valueLength = 0;
      valueStart = kNoPosition;
    }
    keyQuoted = false;
    stringEscapes = false;
  }
  void closeKey(size_t i) {
    keyLength = i - keyStart;
    keyQuoted = true;
    openQuote = 0;
  }
  void openValue(char16_t quote, size_t i) {
    openQuote = quote;
    valueStart = i + 1;
    stringEscapes = false;
  }
  void closeValue(size_t i) {
    valueLength = i - valueStart;
    valueEscapes = stringEscapes;
    valueEscapesAt = valueStart;
    openQuote = 0;
  }
  void afterColonMark(size_t i, bool fragment) {
    afterColon = true;
    valueStart = i + 1;
    // An unquoted key runs from its start up to the colon; it is trimmed when it is used.
    if (!fragment && keyLength == 0 && !keyQuoted) keyLength = i - keyStart;
  }
  void afterIdleComma(size_t i, bool fragment, bool inObject) {
    valueStart = i + 1;
    if (!fragment) {
      keyStart = inObject ? i + 1 : kNoPosition;
      forgetKey();
    }
  }
  void afterCommit(size_t i, bool fragment) {
    valueStart = i + 1;
    afterColon = false;
    quotedValue = false;
    if (!fragment) {
      keyStart = i + 1;
      forgetKey();
    }
  }
  void afterCloseArray() {
    afterColon = false;
    keyStart = kNoPosition;
    forgetKey();
    valueStart = kNoPosition;
    valueLength = 0;
    quotedValue = false;
  }
  void afterCloseObject() {
    afterColon = false;
    keyStart = kNoPosition;
    valueStart = kNoPosition;
    quotedValue = false;
  }
};

}  // namespace corvalin::json
