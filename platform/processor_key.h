// Where Windows describes processor 0: its "Identifier" (getCPUVendor) and
// its rated "~MHz" (getCPUSpeed on ARM64). Below HKEY_LOCAL_MACHINE.
#pragma once

namespace platform {

constexpr const char* processor_key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

}  // namespace platform
