// The DLL's entry point, which mingw-w64's C runtime would give and Debian
// does not ship for ARM64: it runs the static constructors before the
// module's DllMain sees the load, and the exit list after DllMain has seen
// the unload, the order app/dll_main.cpp relies on.
#include <windows.h>

#include "platform/arm64_runtime/exit_list.h"

namespace {

using Constructor = void (*)();

// lld lays out the constructors of every object as mingw-w64's linker script
// does: -1, the constructors, then 0.
extern "C" Constructor __CTOR_LIST__[];

void run_constructors() {
  Constructor* first = __CTOR_LIST__ + 1;
  unsigned count = 0;
  while (first[count]) ++count;
  // Last to first, as mingw-w64's __do_global_ctors runs them.
  while (count) first[--count]();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) run_constructors();
  BOOL answer = DllMain(instance, reason, reserved);
  // A refused load is unloaded without a detach: its objects end here too.
  if (reason == DLL_PROCESS_DETACH || (reason == DLL_PROCESS_ATTACH && !answer)) {
    arm64_runtime::run_exit_list();
  }
  return answer;
}
