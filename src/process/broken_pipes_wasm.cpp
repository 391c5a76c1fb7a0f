#include "process/broken_pipes.hpp"

namespace tempconv::process {

// The host reports a write to a pipe whose reader has gone as a failed
// write (node ignores SIGPIPE for the processes it runs); there is no
// signal to set aside here.
void ignore_broken_pipes() {}

}  // namespace tempconv::process
