// The calls a wasm32 build of the program makes to the JavaScript host it
// runs in (web/host_imports.js links them in; web/node_host.js and
// web/page_host.js answer them). The host owns the handles 0, 1 and 2,
// whatever they are: files, pipes and terminals under node, the page's
// terminal in a browser.
//
// Results are plain ints: a byte count, or one of the negative codes below,
// which the platform files turn into errno so that the retry rules of
// sys_io.cpp apply unchanged.
#pragma once

#include <cstddef>

inline constexpr int kTempconvHostFailed = -1;    // the handle refused the call (closed, full, gone)
inline constexpr int kTempconvHostNotReady = -2;  // non-blocking and nothing yet: wait, then call again

extern "C" {

// Up to `count` bytes of handle `fd` into `buffer`; 0 at its end. A
// terminal's read gives one line, as in a terminal's line mode. May wait.
int tempconv_host_read(int fd, void* buffer, std::size_t count);
// Up to `count` bytes of `buffer` to handle `fd`; the count written.
int tempconv_host_write(int fd, const void* buffer, std::size_t count);
// Sleeps until handle `fd` may be ready again after kTempconvHostNotReady.
int tempconv_host_wait(int fd);
// 1 when handle `fd` is a character device (a terminal, the null device),
// 0 for files and pipes and for a handle that is not open.
int tempconv_host_is_character_device(int fd);
// 1 when handle `fd` is a terminal whose mode the key wait can change.
int tempconv_host_is_terminal(int fd);
// 1 when a read of handle `fd` can hand over several typed lines at once,
// Enter still a carriage return (sys::may_merge_typed_lines): a POSIX
// terminal under node; not a Windows console, nor the page's terminal,
// which hands over one line per read, ended by a line feed.
int tempconv_host_may_merge_typed_lines(int fd);

// 1 when the run has a screen that can be cleared (a controlling terminal
// that is not TERM=dumb, the page's terminal); looked up once, writes nothing.
int tempconv_host_open_screen();
// Writes `count` bytes to that screen (not to handle 1).
void tempconv_host_write_screen(const void* bytes, std::size_t count);

// The key wait on the terminal of handle 0: begin takes the mode without
// echo and line editing, end puts back the mode found. Between them,
// key_byte returns the next byte typed, waiting at most
// `timeout_milliseconds` (forever when negative), or -1 when none came.
void tempconv_host_key_wait_begin();
int tempconv_host_key_byte(int timeout_milliseconds);
void tempconv_host_key_wait_end();

}  // extern "C"
