// Start and end of the process around the dialogue.
//
// Start: the standard streams and the console are set up and the
// floating-point settings established, writing nothing; then the dialogue's
// main runs once. (On POSIX, SIGPIPE is ignored before main and stays so:
// broken_pipes_posix.cpp.)
//
// Normal end (when main returns; the program registers no exit handler):
// the end-of-process flush, then the floating-point environment found at
// start is put back, and the process exits with
//   0  both numbers were read and every byte written reached its device,
//   1  cin ended in its failed state (a number could not be read),
//   2  both numbers were read, but some output was lost: cout ended in its
//      failed state, or a write of the end-of-process flush failed.
// 1 wins over 2. Nothing is written about either. The abnormal end (status
// 3) is fpu::abnormal_end.
#pragma once

namespace tempconv::process {

// Everything from the start to the return of the dialogue; the result is the
// exit status for the normal end that follows.
int run();

// The exit status the normal end reports.
int normal_exit_status(bool input_failed, bool output_lost);

}  // namespace tempconv::process
