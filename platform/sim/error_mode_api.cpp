// The process error mode of the seam.
#include "platform/sim/operation.h"
#include "platform/win.h"

namespace win {

UINT SetErrorMode(UINT mode) {
  sim::Operation call(sim::Op::SetErrorMode, "0x" + sim::hex(mode));
  if (call.failed()) return static_cast<UINT>(call.staged());
  UINT previous = sim::machine().error_mode;
  sim::machine().error_mode = mode;
  return previous;
}

}  // namespace win
