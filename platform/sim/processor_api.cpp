// The processor count and the power manager's record of each processor,
// answered from the simulated machine.
#include <cstring>
#include <string>

#include "platform/sim/operation.h"
#include "platform/win.h"

namespace win {

void GetSystemInfo(LPSYSTEM_INFO info) {
  sim::Operation call(sim::Op::GetSystemInfo);
  std::memset(info, 0, sizeof *info);
  if (call.failed()) return;  // it has no failure to report: the record stays all zeros
  info->dwNumberOfProcessors = sim::machine().processors.count;
}

// ProcessorInformation only, as the module asks for nothing else; like
// Windows it refuses a buffer without room for every processor's record.
NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, LPVOID input, ULONG inputSize,
                                LPVOID output, ULONG outputSize) {
  sim::Operation call(sim::Op::CallNtPowerInformation,
                      std::to_string(level) + " " + std::to_string(outputSize));
  if (call.failed()) {
    return call.failure_or(STATUS_ACCESS_DENIED, sim::Operation::is_failure_ntstatus);
  }
  const auto& processors = sim::machine().processors;
  if (level != ProcessorInformation || input || inputSize) return STATUS_INVALID_PARAMETER;
  const std::size_t needed = processors.count * sizeof(ProcessorPowerInformation);
  if (!output || outputSize < needed) return STATUS_BUFFER_TOO_SMALL;
  auto* records = static_cast<ProcessorPowerInformation*>(output);
  for (DWORD i = 0; i < processors.count; ++i) {
    records[i] = ProcessorPowerInformation{
        i, processors.max_mhz, processors.current_mhz, processors.mhz_limit, 0, 0};
  }
  return STATUS_SUCCESS;
}

}  // namespace win
