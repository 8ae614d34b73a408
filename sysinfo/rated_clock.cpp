// The processor's rated clock as Windows publishes it: the "~MHz" value of
// processor 0's registry key, else the power manager's MaxMhz. Built into the
// ARM64 DLL and, for its tests, the host library.
#include <limits>

#include "platform/handles.h"
#include "platform/processor_key.h"
#include "platform/runtime_block.h"
#include "platform/win.h"
#include "sysinfo/cpu_clock.h"

namespace {

// STATUS_SUCCESS, which only the kernel's headers name.
constexpr NTSTATUS status_success = 0;

// The registry's "~MHz" DWORD; 0 when the key or a DWORD value is missing.
DWORD registry_megahertz() {
  platform::UniqueKey key;
  if (win::RegOpenKeyExA(HKEY_LOCAL_MACHINE, platform::processor_key, 0, KEY_QUERY_VALUE,
                         key.put()) != ERROR_SUCCESS) {
    return 0;
  }
  DWORD type = 0;
  DWORD megahertz = 0;
  DWORD size = sizeof megahertz;
  if (win::RegQueryValueExA(key.get(), "~MHz", nullptr, &type, reinterpret_cast<LPBYTE>(&megahertz),
                            &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof megahertz) {
    return 0;
  }
  return megahertz;
}

// Processor 0's MaxMhz; 0 when the power manager does not answer. It writes
// one record per processor, and answers STATUS_BUFFER_TOO_SMALL to less room.
DWORD power_manager_megahertz() {
  SYSTEM_INFO system{};
  win::GetSystemInfo(&system);
  const DWORD processors = system.dwNumberOfProcessors;
  if (processors == 0 ||
      processors > std::numeric_limits<ULONG>::max() / sizeof(win::ProcessorPowerInformation)) {
    return 0;
  }
  const ULONG bytes = static_cast<ULONG>(processors * sizeof(win::ProcessorPowerInformation));
  auto records = platform::allocate<win::ProcessorPowerInformation>(bytes);
  if (!records) return 0;
  if (win::CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.get(), bytes) !=
      status_success) {
    return 0;
  }
  return records.get()[0].MaxMhz;
}

}  // namespace

// A "~MHz" of 0 says nothing about the clock, so the power manager is asked then too.
jfloat sysinfo::rated_cpu_speed() {
  DWORD megahertz = registry_megahertz();
  if (megahertz == 0) megahertz = power_manager_megahertz();
  return static_cast<jfloat>(megahertz);
}
