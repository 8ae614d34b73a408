// getCPUSpeed against the processor's clock as the platform measures it over
// the same interval: the test host reads the performance counter and the
// time-stamp counter just before and just after the call.
//
// The call counts cycles over one second of the counter, so a scheduler that
// takes the processor away from it at the wrong moment shifts its count (at
// the end of the second it grows, between its first two readings it
// shrinks), while the rate over the interval around the call stays true. A
// measurement so disturbed is taken again, up to three times; a wrong clock
// is wrong every time.
#include <windows.h>
#include <intrin.h>

#include <cmath>
#include <cstdint>
#include <sstream>

#include "wine_test.h"

namespace {

struct Reading {
  std::int64_t counter;
  std::uint64_t cycles;
};

Reading now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return {counter.QuadPart, __rdtsc()};
}

using CpuSpeed = WineTest;

TEST_F(CpuSpeed, SpendsASecondAndMatchesTheProcessorsClock) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const double counts_per_second = static_cast<double>(frequency.QuadPart);
  std::ostringstream attempts;
  bool matched = false;
  for (int attempt = 1; attempt <= 3 && !matched; ++attempt) {
    Reading before = now();
    float speed = call("getCPUSpeed").float_value;
    Reading after = now();
    double took = static_cast<double>(after.counter - before.counter) / counts_per_second;
    double cycles = static_cast<double>(after.cycles - before.cycles);
    double rate = cycles / took / 1e6;  // the platform's MHz over the same interval
    ASSERT_GE(took, 1.0) << "the call spins a whole second";
    ASSERT_LT(took, 3.0);
    ASSERT_EQ(speed, std::floor(speed)) << "whole MHz";
    matched = std::fabs(speed / rate - 1.0) <= 0.02;
    attempts << "attempt " << attempt << ": " << speed << " MHz against " << rate
             << " MHz over the same " << took << " s\n";
  }
  EXPECT_TRUE(matched) << attempts.str();
}

}  // namespace
