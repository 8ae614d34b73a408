// atexit for a DLL: msvcrt's own would run the functions at the process's
// exit, after this module's code may be gone; the module's list runs at its
// unload instead, as mingw-w64's C runtime arranges for DLLs. Registration
// happens while the loader lock is held, during the static constructors, so
// the list needs no lock of its own.
#include "platform/arm64_runtime/exit_list.h"

#include <stdlib.h>

namespace {

using ExitFunction = void(__cdecl*)();

ExitFunction* functions = nullptr;
unsigned count = 0;
unsigned capacity = 0;

}  // namespace

extern "C" int __cdecl atexit(ExitFunction function) {
  if (count == capacity) {
    unsigned grown = capacity ? capacity * 2 : 8;
    void* moved = realloc(functions, grown * sizeof *functions);
    if (!moved) return -1;
    functions = static_cast<ExitFunction*>(moved);
    capacity = grown;
  }
  functions[count++] = function;
  return 0;
}

void arm64_runtime::run_exit_list() {
  while (count) functions[--count]();
  free(functions);
  functions = nullptr;
  capacity = 0;
}
