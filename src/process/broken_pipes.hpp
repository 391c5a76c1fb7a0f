// A write to a pipe whose reader has gone must fail like any other write
// (the stream's failed state), not end the process.
//
// On POSIX that takes SIGPIPE ignored from the start to the normal end, the
// disposition found put back afterwards (broken_pipes_posix.cpp). Windows
// has no such signal: WriteFile simply fails (broken_pipes_win32.cpp).
#pragma once

namespace tempconv::process {

void ignore_broken_pipes();
// Puts back what ignore_broken_pipes() found; twice, or without it, is harmless.
void restore_broken_pipes();

}  // namespace tempconv::process
