// The OS seam (Win32 only): COM initialisation of the calling thread for one object's life.
#pragma once

namespace corvalin::os {

// Initialises COM for the calling thread (CoInitialize) when made and uninitialises it once
// when destroyed, if the initialisation took (S_OK or S_FALSE).
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace corvalin::os
