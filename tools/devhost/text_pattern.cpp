#include "devhost/text_pattern.h"

#include <cstdio>

#include "os/codec.h"

namespace corvalin::devhost {

namespace {

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool TextPattern::compile(std::string_view raw, const CapturedValues& values, TextPattern* pattern,
                          std::string* error) {
  std::vector<Piece> pieces;
  std::string literal;  // UTF-8 until the piece is complete
  auto flush = [&] {
    if (!literal.empty()) pieces.push_back({false, os::cp936FromUtf8(literal)});
    literal.clear();
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\') {
      if (i + 1 == raw.size()) {
        *error = "a backslash ends the text";
        return false;
      }
      switch (const char e = raw[++i]) {
        case 'r':
          literal += '\r';
          break;
        case 'n':
          literal += '\n';
          break;
        case 't':
          literal += '\t';
          break;
        case '\\':
        case '"':
        case '{':
        case '}':
          literal += e;
          break;
        default:
          *error = std::string("unknown escape \\") + e;
          return false;
      }
      continue;
    }
    if (c != '{') {
      literal += c;
      continue;
    }
    // A brace that does not open a placeholder is text, so that JSON reads as written.
    const bool capture = i + 1 < raw.size() && raw[i + 1] == '?';
    size_t nameEnd = i + 1 + capture;
    while (nameEnd < raw.size() && isNameChar(raw[nameEnd])) ++nameEnd;
    if (nameEnd == i + 1 + capture || nameEnd == raw.size() || raw[nameEnd] != '}') {
      literal += c;
      continue;
    }
    const std::string name(raw.substr(i + 1 + capture, nameEnd - i - 1 - capture));
    const size_t close = nameEnd;
    if (capture) {
      flush();
      if (!pieces.empty() && pieces.back().capture) {
        *error = "two captures must be separated by text";
        return false;
      }
      pieces.push_back({true, name});
    } else {
      const auto found = values.find(name);
      if (found == values.end()) {
        *error = "no value named {" + name + "} yet (capture one with {?" + name + "} or set it with let)";
        return false;
      }
      literal += found->second;
    }
    i = close;
  }
  flush();
  pattern->pieces_ = std::move(pieces);
  return true;
}

bool TextPattern::hasCaptures() const {
  for (const Piece& p : pieces_) {
    if (p.capture) return true;
  }
  return false;
}

std::string TextPattern::text() const {
  std::string out;
  for (const Piece& p : pieces_) {
    if (!p.capture) out += p.text;
  }
  return out;
}

std::string TextPattern::display() const {
  std::string out;
  for (const Piece& p : pieces_) {
    if (p.capture) {
      out += "{?" + p.text + "}";
    } else {
      const std::string q = quoted(p.text);
      out += q.substr(1, q.size() - 2);
    }
  }
  return "\"" + out + "\"";
}

bool TextPattern::match(std::string_view received, CapturedValues* values, Mismatch* mismatch) const {
  size_t pos = 0;
  CapturedValues found;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (!p.capture) {
      size_t same = 0;
      while (same < p.text.size() && pos + same < received.size() && received[pos + same] == p.text[same]) ++same;
      if (same < p.text.size()) {
        *mismatch = {pos + same, p.text.substr(same)};
        return false;
      }
      pos += same;
      continue;
    }
    // A capture runs up to the text that follows it (which compile made sure is literal).
    size_t end = received.size();
    if (i + 1 < pieces_.size()) {
      end = received.find(pieces_[i + 1].text, pos);
      if (end == std::string_view::npos) {
        *mismatch = {received.size(), pieces_[i + 1].text};
        return false;
      }
    }
    found[p.text] = os::utf8FromCp936(received.substr(pos, end - pos));
    pos = end;
  }
  if (pos < received.size()) {
    *mismatch = {pos, ""};
    return false;
  }
  for (auto& [name, value] : found) (*values)[name] = value;
  return true;
}

std::string quoted(std::string_view cp936) {
  std::string out = "\"";
  for (char c : os::utf8FromCp936(cp936)) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string hexBytes(std::string_view bytes, size_t limit) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
    if (!out.empty()) out += ' ';
    out += hex;
  }
  if (bytes.size() > limit) out += " ...";
  if (out.empty()) out = "(end)";
  return out;
}

}  // namespace corvalin::devhost
