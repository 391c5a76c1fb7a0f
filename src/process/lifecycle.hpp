// Start and end of the process around the dialogue.
//
// Start: the standard streams and the console are set up and the
// floating-point settings established, writing nothing; the normal end is
// registered to run after any exit handler registered later; then the
// dialogue's main runs once.
//
// Normal end (from exit): exit handlers registered later have run; then the
// end-of-process flush, the floating-point environment found at start is put
// back (SIGPIPE stays ignored to the end), and the process exits with
//   0  both numbers were read,
//   1  cin ended in its failed state (a number could not be read).
// A failed write changes nothing here. The abnormal end is fpu::abnormal_end.
#pragma once

namespace tempconv::process {

// Everything from the start to the return of the dialogue; the result is the
// exit status for the normal end that follows.
int run();

// The exit status the normal end reports for the state cin is in.
int normal_exit_status(bool input_failed);

}  // namespace tempconv::process
