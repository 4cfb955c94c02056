#include <objbase.h>

#include "os/com_apartment.h"

namespace corvalin::os {

ComApartment::ComApartment() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}

ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

}  // namespace corvalin::os
