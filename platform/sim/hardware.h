// The simulated machine's hardware: display, clocks and drives.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/win_types.h"

namespace sim {

struct DisplayMode {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits_per_pixel = 32;
};

struct Display {
  int width = 1024;  // the primary screen's metrics
  int height = 768;
  int bits_per_pixel = 32;
  std::vector<DisplayMode> modes;  // in the driver's order
  int device_contexts_out = 0;     // handed out by GetDC and not released
};

// Both counters advance by a staged step on every read, so a test decides how
// many reads make a second and how many cycles lie between two stamps. Both
// wrap around as 64-bit registers do: the performance counter passes from
// INT64_MAX to INT64_MIN, and a negative step (or, for the time stamp, a step
// beyond 2^63) makes a counter that runs backwards.
struct Clock {
  std::int64_t frequency = 10000000;
  std::int64_t counter = 0;
  std::int64_t counter_step = 10000;
  std::optional<std::int64_t> counter_stops_at;  // a counter that stands still from there on
  std::uint64_t time_stamp = 0;
  std::uint64_t time_stamp_step = 2000000000;
  // The performance counter is read millions of times in a wait, so its
  // reads are counted here instead of being logged one by one.
  std::uint64_t counter_reads = 0;
  std::int64_t last_counter_read = 0;
  // For each time-stamp read: the last performance-counter reading before it.
  std::vector<std::int64_t> counter_at_stamp;
};

// The processors as GetSystemInfo counts them and the power manager rates
// them (CallNtPowerInformation(ProcessorInformation): one record each). The
// record's three clocks differ, as on a machine at rest, so that reading the
// wrong one shows.
struct Processors {
  DWORD count = 2;
  ULONG max_mhz = 2400;      // the rated clock
  ULONG current_mhz = 1197;  // what it runs at now
  ULONG mhz_limit = 2100;    // what the power policy lets it reach
};

// GetLogicalDriveStringsA's bytes as a test stages them, in place of the
// list made from the drives: written as they are, with the answer given, so
// that a list Windows would not give (an entry longer than a root, a missing
// NUL) can be staged.
struct RawDriveList {
  std::string bytes;
  DWORD answer = 0;
};

struct Drive {
  UINT type = DRIVE_FIXED;
  bool has_medium = true;            // without one the root cannot be entered or measured
  std::uint64_t free_bytes = 0;      // on the whole volume
  std::uint64_t free_to_caller = 0;  // what quotas leave the user
  std::uint64_t total_bytes = 0;
};

}  // namespace sim
