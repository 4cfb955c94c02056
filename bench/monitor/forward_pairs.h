// Figures of two kinds of work compared on a shared, noisy machine: the two take turns,
// round by round (in alternating order), and each round gives one ratio. Reported are the
// median of each side and the median ratio with the lowest and the highest round.
#pragma once

#include "forward_scenario.h"

namespace corvalin::bench {

struct PairedFigures {
  double first = 0;  // median of the first side
  double second = 0;
  double ratio = 0;  // median of the rounds' first/second
  double lowestRatio = 0;
  double highestRatio = 0;
  int rounds = 0;
};

// The forward against its floor: microseconds per forward and per bare append of the same
// line to a file of the same size (the host's send in this scenario costs next to nothing).
// And forwards a second with kManyHostThreads host threads forwarding side by side, against 1.
inline constexpr int kManyHostThreads = 32;
struct ForwardPairs {
  PairedFigures forwardToAppend;
  PairedFigures manyThreadsToOne;
};
ForwardPairs measureForwardPairs(ForwardScenario& scenario);

// Each side as "figure <what> <side> <median>", then "ratio <what> <side>/<side>=<median>
// (rounds <n>: <lowest>..<highest>)".
void printForwardPairs(const ForwardPairs& pairs);

}  // namespace corvalin::bench
