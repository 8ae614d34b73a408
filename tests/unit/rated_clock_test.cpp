// getCPUSpeed as the ARM64 DLL answers it: the rated clock Windows publishes,
// from the registry, else from the power manager, else 0, without waiting.
// The host's own entry point measures (it is built for x86), so these tests
// call the ARM64 path directly.
#include <functional>

#include "module_test.h"
#include "platform/processor_key.h"
#include "platform/win.h"
#include "sysinfo/cpu_clock.h"

namespace {

using platform::processor_key;

class RatedClock : public ModuleTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(machine().registry.open_handles(), 0) << "the processor key is closed";
    EXPECT_EQ(sim::holdings().runtime_blocks, 0) << "the power records are freed";
    EXPECT_EQ(sim::count_calls(sim::Op::QueryPerformanceCounter), 0) << "no waiting";
    ModuleTest::TearDown();
  }
  void remove_registry_clock() {
    machine().registry.find_key(HKEY_LOCAL_MACHINE, processor_key)->values.erase("~MHz");
  }
};

TEST_F(RatedClock, TheRegistrysMegahertzFirstReadThroughAKeyOpenedToQuery) {
  machine().registry.set_dword(HKEY_LOCAL_MACHINE, processor_key, "~MHz", 3190);
  machine().processors.max_mhz = 2000;
  EXPECT_EQ(sysinfo::rated_cpu_speed(), 3190.0f);
  EXPECT_EQ(sim::count_calls("RegOpenKeyExA HKEY_LOCAL_MACHINE \"" + std::string(processor_key) +
                             "\" 0 0x1"),
            1);
  EXPECT_EQ(sim::count_calls("RegQueryValueExA \"~MHz\" 4"), 1);
  EXPECT_EQ(sim::count_calls(sim::Op::CallNtPowerInformation), 0) << "the registry answered";
}

// Whatever keeps the registry from giving a DWORD of megahertz, the power
// manager's MaxMhz of processor 0 answers instead.
TEST_F(RatedClock, ThePowerManagersMaxMhzWhenTheRegistryHasNoUsableValue) {
  struct Case {
    const char* what;
    std::function<void(sim::Machine&)> stage;
  } cases[] = {
      {"no ~MHz value",
       [](sim::Machine& m) {
         m.registry.find_key(HKEY_LOCAL_MACHINE, processor_key)->values.erase("~MHz");
       }},
      {"no processor key",
       [](sim::Machine& m) { m.registry.remove_key(HKEY_LOCAL_MACHINE, processor_key); }},
      {"~MHz of 0",
       [](sim::Machine& m) { m.registry.set_dword(HKEY_LOCAL_MACHINE, processor_key, "~MHz", 0); }},
      {"~MHz as text",
       [](sim::Machine& m) {
         m.registry.set_text(HKEY_LOCAL_MACHINE, processor_key, "~MHz", "3000");
       }},
      {"~MHz as four bytes of REG_BINARY",
       [](sim::Machine& m) {
         m.registry.set_value(HKEY_LOCAL_MACHINE, processor_key, "~MHz", REG_BINARY,
                              {0xB8, 0x0B, 0, 0});
       }},
      {"~MHz of eight bytes",
       [](sim::Machine& m) {
         m.registry.set_value(HKEY_LOCAL_MACHINE, processor_key, "~MHz", REG_DWORD,
                              {0xB8, 0x0B, 0, 0, 0, 0, 0, 0});
       }},
      {"~MHz of two bytes",
       [](sim::Machine& m) {
         m.registry.set_value(HKEY_LOCAL_MACHINE, processor_key, "~MHz", REG_DWORD, {0xB8, 0x0B});
       }},
      {"the key cannot be opened", [](sim::Machine&) { sim::fail(sim::Op::RegOpenKeyExA); }},
      {"the value cannot be read", [](sim::Machine&) { sim::fail(sim::Op::RegQueryValueExA); }},
  };
  for (const auto& c : cases) {
    sim::reset();
    machine().processors.max_mhz = 2112;
    c.stage(machine());
    EXPECT_EQ(sysinfo::rated_cpu_speed(), 2112.0f) << c.what;
    EXPECT_EQ(sim::count_calls(sim::Op::CallNtPowerInformation), 1) << c.what;
    EXPECT_EQ(machine().registry.open_handles(), 0) << c.what;
  }
}

// Each record holds three clocks: the rated one, MaxMhz, is the answer, not
// the clock processor 0 runs at now (CurrentMhz) nor the one its power
// policy lets it reach (MhzLimit); nor another processor's.
TEST_F(RatedClock, ThePowerManagersMaxMhzNotItsCurrentClockNorItsLimit) {
  remove_registry_clock();
  struct Case {
    ULONG max, current, limit;
  } cases[] = {{2400, 1197, 2100}, {1800, 2400, 3000}, {3000, 3000, 1500}};
  for (const auto& c : cases) {
    machine().processors.max_mhz = c.max;
    machine().processors.current_mhz = c.current;
    machine().processors.mhz_limit = c.limit;
    EXPECT_EQ(sysinfo::rated_cpu_speed(), static_cast<float>(c.max))
        << "MaxMhz " << c.max << ", CurrentMhz " << c.current << ", MhzLimit " << c.limit;
  }
}

// The power manager writes one record per processor and refuses less room.
TEST_F(RatedClock, OffersThePowerManagerARecordForEveryProcessor) {
  for (DWORD processors : {1u, 2u, 12u, 64u, 256u}) {
    sim::reset();
    remove_registry_clock();
    machine().processors.count = processors;
    machine().processors.max_mhz = 1800;
    EXPECT_EQ(sysinfo::rated_cpu_speed(), 1800.0f) << processors << " processors";
    EXPECT_EQ(sim::count_calls("CallNtPowerInformation 11 " + std::to_string(processors * 24)), 1)
        << processors << " processors";
  }
}

TEST_F(RatedClock, ZeroWhenNeitherSourceAnswers) {
  struct Case {
    const char* what;
    std::function<void(sim::Machine&)> stage;
    int power_calls;
  } cases[] = {
      {"the power manager fails", [](sim::Machine&) { sim::fail(sim::Op::CallNtPowerInformation); },
       1},
      {"the power manager rates 0 MHz", [](sim::Machine& m) { m.processors.max_mhz = 0; }, 1},
      {"no processor counted", [](sim::Machine&) { sim::fail(sim::Op::GetSystemInfo); }, 0},
      {"no memory for the records", [](sim::Machine&) { sim::fail(sim::Op::malloc); }, 0},
  };
  for (const auto& c : cases) {
    sim::reset();
    remove_registry_clock();
    c.stage(machine());
    EXPECT_EQ(sysinfo::rated_cpu_speed(), 0.0f) << c.what;
    EXPECT_EQ(sim::count_calls(sim::Op::CallNtPowerInformation), c.power_calls) << c.what;
  }
}

// The simulation refuses what Windows refuses, so the sizes above are proven.
TEST_F(RatedClock, TheSimulatedPowerManagerRefusesTooSmallABuffer) {
  machine().processors.count = 4;
  win::ProcessorPowerInformation records[4] = {};
  EXPECT_EQ(
      win::CallNtPowerInformation(ProcessorInformation, nullptr, 0, records, 3 * sizeof records[0]),
      STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(records[0].MaxMhz, 0u) << "nothing written";
  EXPECT_EQ(win::CallNtPowerInformation(ProcessorInformation, nullptr, 0, records, sizeof records),
            0);
  EXPECT_EQ(records[3].Number, 3u);
  EXPECT_EQ(records[3].MaxMhz, 2400u);
  EXPECT_EQ(records[3].CurrentMhz, 1197u);
  EXPECT_EQ(records[3].MhzLimit, 2100u);
}

}  // namespace
