// The places of bridge/arguments.tsv on the simulated machine.
#pragma once

#include "platform/sim/machine.h"
#include "tests/support/entry_points.h"

namespace test_support {

// Its Windows folder, that folder's drive root, and C:\TEMP, a folder the
// default machine has.
inline Places simulated_places() {
  const std::string& windows = sim::machine().windows_directory;
  return {windows, windows.substr(0, 3), "C:\\TEMP"};
}

}  // namespace test_support
