// What tests do with descriptors and devices of their own, the same calls
// on every system: platform_posix.cpp and platform_win32.cpp implement them,
// chosen by the build. Descriptors are never inherited by a child except as
// a handle it is given (ChildOptions::handles), and are binary on Windows.
//
//   const int full = open_full_device();   // -1 where the system has none
//   if (full < 0) GTEST_SKIP() << "no full device here";
//   options.handles[2] = Handle::descriptor(full);
#pragma once

#include <cstddef>
#include <string>

#include "support/child_process.hpp"

namespace tempconv::testing {

// A new pipe: fds[0] the reading end, fds[1] the writing end. Throws on failure.
void make_pipe(int (&fds)[2]);
// -1 on failure.
int open_for_reading(const std::string& path);
// Created, emptied; -1 on failure.
int open_for_writing(const std::string& path);
// The null device, open for writing (/dev/null, NUL).
int open_null_device();
// A device every write to fails as a full disk does (/dev/full); -1 where
// the system has none.
int open_full_device();
void close_descriptor(int fd);
// One read or write call: the bytes moved, 0 at the end, -1 on failure.
long read_from(int fd, void* buffer, std::size_t count);
long write_to(int fd, const void* bytes, std::size_t count);
// Whether `fd` has bytes to read, or its end, within `milliseconds`.
bool readable_within(int fd, int milliseconds);
// A write to a pipe whose reader has gone fails with EPIPE in the test
// process itself instead of ending it (SIGPIPE ignored where there is one).
void let_broken_pipes_fail();

// Makes every write of the child to a file past `bytes` fail (EFBIG), as a
// full disk would for that one file: RLIMIT_FSIZE with SIGXFSZ ignored on
// POSIX. False, and the options unchanged, where a child cannot be given
// such a limit (Windows).
bool limit_file_size(ChildOptions& options, long bytes);

// A new folder of the test program's own, named tempconv-test-..., under
// $TMPDIR (/tmp when that is unset or empty) on POSIX, under the user's
// folder for temporary files on Windows. Throws when it cannot be made.
std::string make_private_folder();

// The tests run under Wine, which cannot stand in for Windows in every
// respect (its console leaves the terminal's signal keys on, for one).
bool running_under_wine();

}  // namespace tempconv::testing
