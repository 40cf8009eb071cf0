#pragma once
// The program's one pseudo-random sequence. Components draw from RandomSource(); the
// program-wide generator is seeded from the clock, and tests install a source of their own
// with TRandomSourceGuard.
#include <cstdint>

class TRandomSource {
 public:
  virtual ~TRandomSource() = default;
  // Starts a new sequence seeded from the clock.
  virtual void Randomize() = 0;
  // The next 32 uniformly distributed bits.
  virtual uint32_t NextBits() = 0;
};

// The installed source, or the program-wide generator when none is installed.
TRandomSource& RandomSource();

// Installs a source for its lifetime and restores the previous one afterwards.
class TRandomSourceGuard {
 public:
  explicit TRandomSourceGuard(TRandomSource& source);
  ~TRandomSourceGuard();
  TRandomSourceGuard(const TRandomSourceGuard&) = delete;
  TRandomSourceGuard& operator=(const TRandomSourceGuard&) = delete;

 private:
  TRandomSource* FPrevious;
};

// A uniformly distributed integer 0 <= r < n (n up to 2^32); 0 for n <= 0. One draw.
int64_t RandomBelow(int64_t n);
// A uniformly distributed value in [0, 1) with 32 random bits. One draw.
double RandomUnit();
