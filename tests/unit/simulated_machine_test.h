// The fixture of a test on the simulated machine alone: the default machine
// at the start, and again at the end, so that no test sees another's state.
#pragma once

#include <gtest/gtest.h>

#include "platform/sim/machine.h"

class SimulatedMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::reset(); }
  void TearDown() override { sim::reset(); }
};
