// Windows raises no signal for a broken pipe: the write fails with
// ERROR_NO_DATA or ERROR_BROKEN_PIPE, which the system-call seam reports as
// EPIPE. There is nothing to set up.
#include "process/broken_pipes.hpp"

namespace tempconv::process {

void ignore_broken_pipes() {}

}  // namespace tempconv::process
