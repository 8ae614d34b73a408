// getCPUSpeed on ARM64 against what Windows itself publishes: the "~MHz"
// value of processor 0's key, else the power manager's MaxMhz of processor 0.
#include <windows.h>

#include <vector>

#include "platform/processor_key.h"
#include "wine_test.h"

namespace {

DWORD registry_megahertz() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, platform::processor_key, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return 0;
  }
  DWORD type = 0, value = 0, size = sizeof value;
  LONG status =
      RegQueryValueExA(key, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

struct ProcessorRecord {
  ULONG number, max_mhz, current_mhz, mhz_limit, max_idle_state, current_idle_state;
};

// powrprof.dll's CallNtPowerInformation(ProcessorInformation = 11).
DWORD power_manager_megahertz() {
  using Call = LONG(WINAPI*)(int, void*, ULONG, void*, ULONG);
  HMODULE powrprof = LoadLibraryA("powrprof.dll");
  if (!powrprof) return 0;
  auto call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(GetProcAddress(powrprof, "CallNtPowerInformation")));
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  std::vector<ProcessorRecord> records(system.dwNumberOfProcessors);
  LONG status = call ? call(11, nullptr, 0, records.data(),
                            static_cast<ULONG>(records.size() * sizeof(ProcessorRecord)))
                     : -1;
  FreeLibrary(powrprof);
  return status == 0 && !records.empty() ? records[0].max_mhz : 0;
}

using CpuSpeed = WineTest;

TEST_F(CpuSpeed, AnswersTheRatedClockWindowsPublishesWithoutWaiting) {
  DWORD registry = registry_megahertz();
  DWORD power = power_manager_megahertz();
  ULONGLONG before = GetTickCount64();
  float speed = call("getCPUSpeed").float_value;
  ULONGLONG took = GetTickCount64() - before;

  EXPECT_EQ(speed, static_cast<float>(registry ? registry : power))
      << "~MHz " << registry << ", MaxMhz " << power;
  EXPECT_GT(speed, 0.0f) << "this Windows publishes a rated clock";
  EXPECT_LT(took, 500u) << "no second of spinning";
}

}  // namespace
