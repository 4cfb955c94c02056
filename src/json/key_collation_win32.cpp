#include <windows.h>

#include "json/key_collation.h"

namespace corvalin::json {

int compareKeys(std::u16string_view a, std::u16string_view b) noexcept {
  return lstrcmpW(reinterpret_cast<const wchar_t*>(a.data()), reinterpret_cast<const wchar_t*>(b.data()));
}

}  // namespace corvalin::json
