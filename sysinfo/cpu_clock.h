// The processor's clock in whole MHz, as getCPUSpeed finds it on each
// architecture; 0 when it cannot be found.
#pragma once

#include <jni.h>

namespace sysinfo {

// x86: the time-stamp counter's cycles over one second of the performance
// counter, spent spinning on the caller's thread.
jfloat measured_cpu_speed();

// ARM64, where Windows guarantees user mode no cycle counter: the rated clock
// Windows publishes, without waiting.
jfloat rated_cpu_speed();

}  // namespace sysinfo
