// The standard streams: cin on handle 0, cout on handle 1, cerr and clog
// sharing one buffer on handle 2, over the devices of devices.hpp.
//
// cout is unit-buffered only when handle 1 is a character device (set_up);
// cin, cerr and clog are tied to cout, so using them flushes cout first.
// A failed or short device write puts the stream into its failed state, in
// which every later insertion is skipped whole; nothing is reported.
//
// cin holds the last block read (up to 512 bytes, a line from a terminal),
// in text mode; a 0x1A byte ends the input for the rest of the run. Numbers
// are read from it by read_real (read_real.hpp), which does nothing at all
// on a failed cin.
#pragma once

#include <cstddef>
#include <string_view>

#include "streams/devices.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::streams {

// What InStream::peek gives at the end of the input.
inline constexpr int kEnd = -1;

class OutStream {
 public:
  constexpr OutStream(OutputDevice& device, OutStream* tie, bool unit_buffered)
      : device_(&device), tie_(tie), unit_buffered_(unit_buffered) {}

  // Text insertion: the bytes up to the NUL, nothing added.
  OutStream& operator<<(const char* text);
  // Number insertion: the text format_real makes at the default precision.
  OutStream& operator<<(float value);

  void flush() {
    if (!failed_ && !device_->flush()) failed_ = true;
  }
  bool failed() const { return failed_; }
  void set_unit_buffered(bool on) { unit_buffered_ = on; }

 private:
  void insert(std::string_view text);

  OutputDevice* device_;
  OutStream* tie_;
  bool unit_buffered_;
  bool failed_ = false;
};

class InStream {
 public:
  constexpr InStream(int fd, const sys::Calls& calls, OutStream* tie) : device_(fd, calls), tie_(tie) {}

  // The next unconsumed byte (0..255), reading a new block when the held one
  // is used up; kEnd (-1) when that request met the end of the input.
  int peek() { return position_ < length_ || refill() ? buffer_[position_] : kEnd; }
  void advance() { ++position_; }

  bool failed() const { return failed_; }
  // The failed state's end-of-input mark: the failing read met the end of
  // the input.
  bool failed_at_end() const { return failed_at_end_; }
  void set_failed(bool at_end) {
    failed_ = true;
    failed_at_end_ = at_end;
  }
  void flush_tie() {
    if (tie_ != nullptr) tie_->flush();
  }
  // The device it reads; the key wait reads handle 0 through it too.
  InputDevice& device() { return device_; }

 private:
  bool refill();

  // Every member has an initial value: the standard streams are constinit.
  InputDevice device_;
  OutStream* tie_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool failed_ = false;
  bool failed_at_end_ = false;
  // A 0x1A byte was met: the input has ended for the rest of the run, and
  // no block is requested any more.
  bool ctrl_z_met_ = false;
  unsigned char buffer_[kBufferSize] = {};
};

// The standard streams of the process.
extern InStream cin;
extern OutStream cout;
extern OutStream cerr;
extern OutStream clog;

// Makes cout unit-buffered when handle 1 is a character device, and has
// cin's device split lines when handle 0 is a terminal. Writes nothing.
void set_up();

// Flushes cerr (clog shares its device and buffer) and cout, then whatever is
// still pending on each handle.
// True when no stream is in its failed state and those writes all succeeded:
// every byte inserted reached its device.
bool end_of_process_flush();

}  // namespace tempconv::streams
