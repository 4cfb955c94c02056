// How many rounds a long test runs: its moderate default, or the number in an environment
// variable for the full figures.
#pragma once

#include <cstdlib>
#include <string>

namespace corvalin::testing {

inline int roundsFromEnvironment(const char* variable, int moderateDefault) {
  const char* text = std::getenv(variable);
  const int rounds = text ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : moderateDefault;
}

}  // namespace corvalin::testing
