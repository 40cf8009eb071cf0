#include "components/analog/random_source.h"

#include <random>

#include "platform/clock.h"

namespace {

class TClockSeededRandom : public TRandomSource {
 public:
  void Randomize() override {
    const uint64_t count = uint64_t(QueryPerformanceCounter());
    std::seed_seq seed{uint32_t(count), uint32_t(count >> 32), GetTickCount()};
    FEngine.seed(seed);
  }
  uint32_t NextBits() override { return uint32_t(FEngine()); }

 private:
  std::mt19937 FEngine;
};

TRandomSource*& Installed() {
  static TRandomSource* source = nullptr;
  return source;
}

}  // namespace

TRandomSource& RandomSource() {
  static TClockSeededRandom programWide;
  TRandomSource* source = Installed();
  return source ? *source : programWide;
}

TRandomSourceGuard::TRandomSourceGuard(TRandomSource& source) : FPrevious(Installed()) {
  Installed() = &source;
}

TRandomSourceGuard::~TRandomSourceGuard() { Installed() = FPrevious; }

int64_t RandomBelow(int64_t n) {
  if (n <= 0) return 0;
  if (n > (int64_t(1) << 32)) n = int64_t(1) << 32;
  // The upper part of bits x n: every value below n is hit by floor(2^32 / n) or one more
  // of the 2^32 bit patterns.
  return int64_t((uint64_t(RandomSource().NextBits()) * uint64_t(n)) >> 32);
}

double RandomUnit() { return double(RandomSource().NextBits()) / 4294967296.0; }
