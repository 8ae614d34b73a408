#include "platform/sim/operation.h"

namespace sim {

Operation::Operation(Op op, const std::string& arguments)
    : hold_(machine_lock()), failed_(log_call(op, arguments, &staged_)) {}

Operation::Operation(Op op, Counted) : hold_(machine_lock()), failed_(count_call(op, &staged_)) {}

}  // namespace sim
