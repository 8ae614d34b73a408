// getCPUSpeed.
#include "method_table.h"
#include "sysinfo/cpu_clock.h"

// The processor's clock in whole MHz; 0 when it cannot be found. On x86 it is
// measured over one second of spinning on the caller's thread; on ARM64 it is
// the rated clock Windows publishes, answered at once.
jfloat JNICALL Java_qav_Native_getCPUSpeed(JNIEnv*, jobject) {
#if defined(__aarch64__)
  return sysinfo::rated_cpu_speed();
#else
  return sysinfo::measured_cpu_speed();
#endif
}
