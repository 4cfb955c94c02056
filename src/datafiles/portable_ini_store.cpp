#include "datafiles/ini_document.h"
#include "datafiles/ini_store.h"
#include "os/codec.h"
#include "os/file_system.h"

namespace corvalin::datafiles {

namespace {

std::string_view skipLeadingControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  return text;
}

std::string cutToReadBuffer(std::string text) {
  if (text.size() >= kReadBufferBytes) text.resize(kReadBufferBytes - 1);
  return text;
}

// One pair of matching quotes around a value is not part of it.
std::u16string_view stripQuotes(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::string PortableIniStore::read(const std::string& path, std::string_view section, std::string_view key,
                                   std::string_view fallback) {
  if (skipLeadingControls(path).empty() || skipLeadingControls(section).empty() ||
      skipLeadingControls(key).empty())
    return {};
  std::string defaultText(fallback);
  while (!defaultText.empty() && defaultText.back() == ' ') defaultText.pop_back();

  const auto bytes = os::readFileBytes(path);
  if (!bytes) return cutToReadBuffer(defaultText);
  const IniDocument doc = IniDocument::parse(os::toWide(*bytes));
  const IniEntry* entry = doc.find(os::toWide(section), os::toWide(key));
  if (!entry || !entry->value) return cutToReadBuffer(defaultText);
  std::u16string_view value = *entry->value;
  if (value.size() >= kReadBufferBytes) value = value.substr(0, kReadBufferBytes - 1);
  return cutToReadBuffer(os::fromWide(stripQuotes(value)));
}

bool PortableIniStore::write(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value) {
  const auto bytes = os::readFileBytes(path);
  IniDocument doc = IniDocument::parse(bytes ? os::toWide(*bytes) : std::u16string());
  if (!doc.set(os::toWide(section), os::toWide(key), os::toWide(value)) && bytes) return true;
  return os::writeFileBytes(path, os::fromWide(doc.serialize()));
}

}  // namespace corvalin::datafiles
