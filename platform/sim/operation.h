// The opening every simulated operation shares: hold the machine's lock for
// the rest of the operation, log the call, and learn whether this occurrence
// was made to fail and with which staged status.
#pragma once

#include <mutex>
#include <string>

#include "platform/sim/machine.h"

namespace sim {

// Operations called too often to log one by one are counted instead.
struct Counted {};
inline constexpr Counted counted{};

class Operation {
 public:
  explicit Operation(Op op, const std::string& arguments = "");
  Operation(Op op, Counted);
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Whether a test made this occurrence fail.
  bool failed() const { return failed_; }
  // The staged status as it was given (0 when none was).
  long staged() const { return staged_; }
  // What a failed call reports: the staged status when it is a failure by
  // `is_failure`, else the operation's usual failure, so that a status
  // meaning success is never staged as a failure.
  LONG failure_or(LONG usual, bool (*is_failure)(long) = is_error_status) const {
    return is_failure(staged_) ? static_cast<LONG>(staged_) : usual;
  }

  // A Win32 error status: anything but ERROR_SUCCESS.
  static bool is_error_status(long status) { return status != 0; }
  // A failure HRESULT: negative; S_OK and S_FALSE are successes.
  static bool is_failure_hresult(long status) { return status < 0; }
  // A failure NTSTATUS: its top bit set.
  static bool is_failure_ntstatus(long status) { return status < 0; }

 private:
  // In this order: the lock is taken before the call is logged, and staged_
  // starts at 0 before the log call that sets failed_ writes it.
  std::lock_guard<std::recursive_mutex> hold_;
  long staged_ = 0;
  bool failed_;
};

}  // namespace sim
