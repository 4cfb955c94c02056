#include "monitor/registry/section_key_list.h"

#include "monitor/text/text_helpers.h"
#include "os/platform.h"

namespace corvalin::monitor {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

std::string_view behindLastLineBreak(std::string_view piece) {
  const size_t at = piece.rfind(kLineBreak);
  return at == std::string_view::npos ? piece : piece.substr(at + kLineBreak.size());
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The next "[" at or after `from` that begins a line (behind its spaces and tabs): the next
// section's header. A "[" inside an entry, such as one that an id brought into a value, does
// not end the section.
size_t nextHeader(std::string_view text, size_t from) {
  for (size_t at = findText(text, "[", from); at != std::string_view::npos; at = findText(text, "[", at + 1)) {
    size_t start = at;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    if (start == 0 || isLineBreak(text[start - 1])) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> SectionKeyListOfText(std::string_view fileBytes, std::string_view section) {
  const std::string_view text = fileBytes.substr(0, fileBytes.find('\0'));
  std::string header(1, '[');
  header.append(section).append(1, ']');
  const size_t open = findText(text, header);
  if (open == std::string_view::npos) return {};

  // The body starts behind "]" and its line break and ends before the next section.
  const size_t bodyStart = open + header.size() + kLineBreak.size();
  const size_t next = nextHeader(text, open + 1 + section.size());
  const size_t bodyEnd = next == std::string_view::npos ? text.size() : next;
  if (bodyStart >= bodyEnd) return {};
  const std::string_view body = text.substr(bodyStart, bodyEnd - bodyStart);
  if (body.find('=') == std::string_view::npos) return {};

  // Every piece between two "=" ends with the next line's key; the last piece is a value.
  std::string keys;
  size_t start = 0;
  for (size_t at = body.find('='); at != std::string_view::npos; at = body.find('=', start)) {
    if (start > 0) keys += '|';
    keys += behindLastLineBreak(body.substr(start, at - start));
    start = at + 1;
  }
  return SplitText(keys, "|");
}

std::vector<std::string> SectionKeyList(os::FileSystem& files, const std::string& path, std::string_view section) {
  if (!files.exists(path)) return {};
  const auto bytes = files.read(path);
  return bytes ? SectionKeyListOfText(*bytes, section) : std::vector<std::string>();
}

}  // namespace corvalin::monitor
