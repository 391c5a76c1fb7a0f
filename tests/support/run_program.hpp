// Running the built tempconv as a user would, for the common case: bytes on
// standard input through a pipe, standard output and standard error
// captured, the exit status. Anything else (files, closed or failing
// handles, the environment) is a ChildOptions for run_child.
#pragma once

#include <string>

#include "support/child_process.hpp"

namespace tempconv::testing {

// Runs the program to its end with `input` on handle 0. It never gets a
// controlling terminal (it runs in a session of its own), so the console
// routines see none.
Outcome run_program(const std::string& input);

// Reads a whole file.
std::string read_file(const std::string& path);

// A fresh path in a private temporary folder under $TMPDIR (or /tmp),
// removed at the test program's normal end.
std::string temp_path(const std::string& name);

}  // namespace tempconv::testing
