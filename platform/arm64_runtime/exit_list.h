// The module's own exit list: the compiler registers each static object's
// destructor with atexit, and the entry point runs the list at unload.
#pragma once

namespace arm64_runtime {
// Runs the registered functions, last registered first, and empties the list.
void run_exit_list();
}  // namespace arm64_runtime
