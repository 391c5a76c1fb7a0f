// The standard streams: cin on handle 0, cout on handle 1, cerr and clog
// sharing one buffer on handle 2.
//
// Output: each handle has a 512-byte pending buffer; bytes reach the device
// when a stream is flushed, or when the buffer is full and one more byte is
// added (then the 512 go as one write). Line feeds are written as CR LF.
// cout is unit-buffered only when handle 1 is a character device (set_up);
// cin, cerr and clog are tied to cout, so using them flushes cout first.
// A failed or short device write puts the stream into its failed state, in
// which every later insertion is skipped whole; nothing is reported.
//
// Input: cin holds the last block read (up to 512 bytes, a line from a
// terminal) with carriage returns removed, or from a terminal read as line
// feeds; a 0x1A byte ends the input for the rest of the run. Numbers are read
// from it by read_real (read_real.hpp), which does nothing at all on a failed
// cin.
#pragma once

#include <cstddef>
#include <string_view>

#include "sys/sys_io.hpp"

namespace tempconv::streams {

inline constexpr std::size_t kBufferSize = 512;
// What InStream::peek gives at the end of the input.
inline constexpr int kEnd = -1;

// One output handle and its pending bytes.
class OutputDevice {
 public:
  // The platform's own calls are kept as null, so that the standard
  // streams' constant objects hold no pointer to relocate.
  constexpr OutputDevice(int fd, const sys::Calls& calls)
      : fd_(fd), calls_(&calls == &sys::kSystemCalls ? nullptr : &calls) {}

  // Appends one byte, text mode (LF becomes CR LF), writing the full buffer
  // first when there is no room. False when that write failed.
  bool append(unsigned char byte);
  // Hands every pending byte to the device. False on a failed or short
  // write; the pending bytes are dropped either way. (Inline, as OutStream's
  // flush and InStream's peek are: read_real, in a file of its own, flushes
  // cin's tie and takes each byte without a call.) The test for nothing
  // pending only saves the call: write_all of no bytes makes no write.
  bool flush() {
    const std::size_t length = length_;
    length_ = 0;
    return length == 0 || sys::write_all(sys::calls_or_system(calls_), fd_, buffer_, length);
  }

  std::size_t pending() const { return length_; }

 private:
  bool put(unsigned char byte);

  int fd_;
  const sys::Calls* calls_;  // null: sys::kSystemCalls
  std::size_t length_ = 0;
  unsigned char buffer_[kBufferSize] = {};
};

class OutStream {
 public:
  constexpr OutStream(OutputDevice& device, OutStream* tie, bool unit_buffered)
      : device_(&device), tie_(tie), unit_buffered_(unit_buffered) {}

  // Text insertion: the bytes up to the NUL, nothing added.
  OutStream& operator<<(const char* text);
  // Number insertion: the text format_real makes at the stream's precision.
  OutStream& operator<<(float value);

  void flush() {
    if (!failed_ && !device_->flush()) failed_ = true;
  }
  bool failed() const { return failed_; }
  bool unit_buffered() const { return unit_buffered_; }
  void set_unit_buffered(bool on) { unit_buffered_ = on; }
  int precision() const { return precision_; }

 private:
  void insert(std::string_view text);

  OutputDevice* device_;
  OutStream* tie_;
  bool unit_buffered_;
  bool failed_ = false;
  int precision_ = 0;
};

// How many of `length` typed bytes make up their first line: up to and with
// the first CR or LF, or all of them when there is none.
std::size_t typed_line_length(const unsigned char* bytes, std::size_t length);

// Handle 0, under cin and the key wait. From files and pipes a read hands
// over what the system call delivered. From a terminal it hands over at
// most one line: lines typed ahead while a shell kept the terminal without
// CR-to-LF mapping come in one block ("37\r1\rx"), which is cut after its
// first line end; the rest is kept here and handed over first, to cin's
// next read or to the key wait, as the terminal's line input would have
// delivered it. A read never asks the system for more than its caller
// does, so the key wait's one-byte reads leave the keys after its own for
// the shell.
class InputDevice {
 public:
  // The platform's own calls are kept as null, as in OutputDevice.
  constexpr InputDevice(int fd, const sys::Calls& calls)
      : fd_(fd), calls_(&calls == &sys::kSystemCalls ? nullptr : &calls) {}

  // Up to `count` bytes (1..kBufferSize): the kept ones first, up to their
  // next line end, without asking the system; else what sys::read_some
  // delivers. Returns the byte count, 0 at the end of the input, -1 on a
  // failed read.
  ssize_t read(void* buffer, std::size_t count) {
    if (pending_length_ == 0 && !splits_lines_) return sys::read_some(sys::calls_or_system(calls_), fd_, buffer, count);
    return read_line(buffer, count);
  }
  // Bytes kept from an earlier block: the next read hands them over at once.
  bool has_pending() const { return pending_length_ > 0; }

  // On when handle 0 is a terminal (set_up); off, a read passes straight
  // through.
  bool splits_lines() const { return splits_lines_; }
  void set_splits_lines(bool on) { splits_lines_ = on; }

 private:
  ssize_t read_line(void* buffer, std::size_t count);

  int fd_;
  const sys::Calls* calls_;  // null: sys::kSystemCalls
  bool splits_lines_ = false;
  std::size_t pending_start_ = 0;
  std::size_t pending_length_ = 0;
  unsigned char pending_[kBufferSize] = {};
};

// Removes every CR of a freshly read block and cuts it at the first 0x1A,
// setting `ended` when one was found. Returns the bytes that remain.
std::size_t prepare_text_block(unsigned char* block, std::size_t length, bool& ended);
// The same for a block typed at a terminal: every CR is the end of a line,
// the line feed the terminal's own CR-to-LF mapping would have made of it.
std::size_t prepare_typed_block(unsigned char* block, std::size_t length, bool& ended);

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

  // Every member has an initial value because the standard streams are
  // constinit, which takes a constant initializer for every byte; the values
  // of position_, end_mark_ and the buffer are never read before refill()
  // and set_failed() set them.
  InputDevice device_;
  OutStream* tie_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool failed_ = false;
  bool failed_at_end_ = false;  // the failure met the end of the input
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

// Flushes clog, cerr and cout, then whatever is still pending on each handle.
// True when no stream is in its failed state and those writes all succeeded:
// every byte inserted reached its device.
bool end_of_process_flush();

}  // namespace tempconv::streams
