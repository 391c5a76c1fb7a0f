// A write to a pipe whose reader has gone must fail like any other write
// (the stream's failed state), not end the process.
//
// On POSIX that takes SIGPIPE ignored from the start for the rest of the
// run: the last write is the end-of-process flush, so a disposition put back
// after it could change nothing (broken_pipes_posix.cpp). Windows has no
// such signal: WriteFile simply fails (broken_pipes_win32.cpp).
#pragma once

namespace tempconv::process {

void ignore_broken_pipes();

}  // namespace tempconv::process
