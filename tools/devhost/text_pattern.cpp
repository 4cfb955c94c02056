/*
 * Turns a step's written text into a pattern and compares received bytes with it. parse() splits
 * the text into literal, reference and capture pieces, bind() replaces the references with values,
 * and match() then walks the bound pieces along the received text. Literal pieces hold CP936, like
 * the received bytes, while names, captured values and displayed text are UTF-8.
 */
#include "devhost/text_pattern.h"

#include <algorithm>
#include <cstdio>

#include "os/codec.h"

namespace corvalin::devhost {

namespace {

bool isNameChar(char c) {
  // Plain ASCII ranges, so the bytes of a Chinese character are never part of a name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool isValueName(std::string_view name) { return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar); }

void TextPattern::append(Piece piece) {
  // Dropping empty texts and joining neighbours means two text pieces never stand side by side.
  // match() depends on it: the piece after a capture is then the whole text to search for.
  if (piece.kind == PieceKind::kText) {
    if (piece.text.empty()) return;
    if (!pieces_.empty() && pieces_.back().kind == PieceKind::kText) {
      pieces_.back().text += piece.text;
      return;
    }
  }
  pieces_.push_back(std::move(piece));
}

bool TextPattern::parse(std::string_view raw, TextPattern* pattern, std::string* error) {
  TextPattern parsed;
  std::string literal;  // UTF-8 until the piece is complete
  auto flush = [&] {
    // Converted as a whole, since one UTF-8 character is spread over several passes of the loop.
    parsed.append({PieceKind::kText, os::cp936FromUtf8(literal)});
    literal.clear();
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\') {
      if (i + 1 == raw.size()) {
        *error = "a backslash ends the text (write \\\\ for a backslash)";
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
          *error = std::string("unknown escape \\") + e + " (write \\r \\n \\t \\\\ \\\" \\{ \\})";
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
    // The bool counts as 1, which skips the question mark of a capture.
    const size_t nameStart = i + 1 + capture;
    size_t nameEnd = nameStart;
    while (nameEnd < raw.size() && isNameChar(raw[nameEnd])) ++nameEnd;
    // In {"a":1} a quote follows the brace, so no name is found and the brace is kept as text.
    // Only the brace is consumed; what follows is scanned as usual.
    if (nameEnd == nameStart || nameEnd == raw.size() || raw[nameEnd] != '}') {
      literal += c;
      continue;
    }
    // Stores the text read so far first, so that the pieces keep their order and the check below
    // sees the true neighbour.
    flush();
    const std::string name(raw.substr(nameStart, nameEnd - nameStart));
    if (capture && !parsed.pieces_.empty() && parsed.pieces_.back().kind == PieceKind::kCapture) {
      *error = "two captures must be separated by text";
      return false;
    }
    parsed.append({capture ? PieceKind::kCapture : PieceKind::kReference, name});
    // Leaves `i` on the closing brace, which the loop's own step then passes.
    i = nameEnd;
  }
  flush();
  *pattern = std::move(parsed);
  return true;
}

std::vector<std::string> TextPattern::references() const {
  std::vector<std::string> names;
  for (const Piece& p : pieces_) {
    if (p.kind == PieceKind::kReference) names.push_back(p.text);
  }
  return names;
}

std::vector<std::string> TextPattern::captures() const {
  std::vector<std::string> names;
  for (const Piece& p : pieces_) {
    if (p.kind == PieceKind::kCapture) names.push_back(p.text);
  }
  return names;
}

bool TextPattern::bind(const CapturedValues& values, TextPattern* bound, std::string* error) const {
  // Built apart from the pieces being read, so `bound` may be this very pattern, as the scenario
  // runner passes it.
  TextPattern result;
  for (const Piece& p : pieces_) {
    if (p.kind != PieceKind::kReference) {
      // parse() accepts {?a}{x}{?b} because a reference stands between the captures. If x is
      // empty, append() drops it and the captures meet, which can only be noticed here.
      if (p.kind == PieceKind::kCapture && !result.pieces_.empty() &&
          result.pieces_.back().kind == PieceKind::kCapture) {
        *error = "two captures must be separated by text, and the value between them is empty";
        return false;
      }
      result.append(p);
      continue;
    }
    const auto found = values.find(p.text);
    if (found == values.end()) {
      *error = "no value named {" + p.text + "} yet (capture one with {?" + p.text + "} or set it with let)";
      return false;
    }
    // The value goes in as finished text: braces or backslashes in it are not interpreted again.
    result.append({PieceKind::kText, os::cp936FromUtf8(found->second)});
  }
  *bound = std::move(result);
  return true;
}

std::string TextPattern::text() const {
  std::string out;
  for (const Piece& p : pieces_) {
    if (p.kind == PieceKind::kText) out += p.text;
  }
  return out;
}

std::string TextPattern::display() const {
  std::string out;
  for (const Piece& p : pieces_) {
    if (p.kind == PieceKind::kCapture) {
      out += "{?" + p.text + "}";
    } else if (p.kind == PieceKind::kReference) {
      out += "{" + p.text + "}";
    } else {
      const std::string q = quoted(p.text);
      // quoted() adds its own quotes around each piece; they are cut off so that the whole pattern
      // gets a single pair.
      out += q.substr(1, q.size() - 2);
    }
  }
  return "\"" + out + "\"";
}

// Expects a pattern that bind() has been through. With id={?n}; and the received id=42; the text
// takes 3 bytes, the next ";" is found at 5, so n becomes 42, and the last piece ends at 6, the
// full length.
bool TextPattern::match(std::string_view received, CapturedValues* values, Mismatch* mismatch) const {
  size_t pos = 0;
  CapturedValues found;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (p.kind != PieceKind::kCapture) {
      size_t same = 0;
      while (same < p.text.size() && pos + same < received.size() && received[pos + same] == p.text[same]) ++same;
      if (same < p.text.size()) {
        *mismatch = {pos + same, p.text.substr(same)};
        return false;
      }
      pos += same;
      continue;
    }
    // A capture runs up to the text that follows it (bind made sure it is text).
    size_t end = received.size();
    if (i + 1 < pieces_.size()) {
      // Takes the first place where the next text occurs and does not try later ones: {?n},
      // against 1,2, captures 1 and then fails at offset 2 on the leftover bytes.
      end = received.find(pieces_[i + 1].text, pos);
      if (end == std::string_view::npos) {
        *mismatch = {received.size(), pieces_[i + 1].text};
        return false;
      }
    }
    found[p.text] = os::utf8FromCp936(received.substr(pos, end - pos));
    pos = end;
  }
  // Extra bytes at the end are a mismatch too; the empty expected part is reported as "(end)".
  if (pos < received.size()) {
    *mismatch = {pos, ""};
    return false;
  }
  // Copied only after a full match, so a failed one leaves the caller's values as they were.
  for (auto& [name, value] : found) (*values)[name] = value;
  return true;
}

std::string quoted(std::string_view cp936) {
  std::string out = "\"";
  // Converted before escaping, because the second byte of a CP936 character can equal a backslash;
  // in UTF-8 such a byte is always a real one.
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
    // The cast keeps a byte above 7F from being sign-extended into more than two digits, which is
    // all `hex` has room for.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
    if (!out.empty()) out += ' ';
    out += hex;
  }
  if (bytes.size() > limit) out += " ...";
  if (out.empty()) out = "(end)";
  return out;
}

}  // namespace corvalin::devhost
