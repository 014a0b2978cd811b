#pragma once
// The tests' generator of reproducible draws: the 64-bit linear
// congruential generator with Knuth's multiplier 6364136223846793005 and
// increment 1442695040888963407.  From a fixed seed it gives the same
// sequence on every platform, so that a failing draw can be replayed.

#include <cstdint>

namespace sunpole::tests {

// Advances State by one step and returns the new state, all 64 bits.  The
// low bits have short periods: take the high ones.
inline uint64_t NextRandom(uint64_t& State) {
  State = State * 6364136223846793005u + 1442695040888963407u;
  return State;
}

// A draw in [0, Range), Range 1 or more: the top 31 bits of the next state,
// reduced modulo Range.
inline uint64_t RandomBelow(uint64_t& State, uint64_t Range) {
  return (NextRandom(State) >> 33) % Range;
}

}  // namespace sunpole::tests
