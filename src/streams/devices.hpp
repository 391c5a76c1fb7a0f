// The devices under the standard streams, and text mode.
//
// OutputDevice is one output handle with its 512-byte pending buffer: bytes
// reach the device when it is flushed, or when the buffer is full and one
// more byte is added (then the 512 go as one write). InputDevice is handle 0,
// with cin's terminal line splitter.
//
// Text mode: each line feed is written as CR LF; a block read from a file or
// pipe loses every CR, one typed at a terminal has every CR made a line feed,
// and in both a 0x1A byte ends the input.
#pragma once

#include <cstddef>

#include "sys/assertion.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::streams {

inline constexpr std::size_t kBufferSize = 512;

class OutputDevice {
 public:
  // The platform's own calls are kept as null, so that the standard
  // streams' constant objects hold no pointer to relocate.
  constexpr OutputDevice(int fd, const sys::Calls& calls)
      : fd_(fd), calls_(&calls == &sys::kSystemCalls ? nullptr : &calls) {}

  // Appends one byte, text mode (LF becomes CR LF), writing the full buffer
  // first when there is no room. False when that write failed.
  bool append(unsigned char byte) {
    if (byte == '\n' && !put('\r')) return false;
    return put(byte);
  }
  // Hands every pending byte to the device. False on a failed or short
  // write; the pending bytes are dropped either way.
  bool flush() {
    const std::size_t length = length_;
    length_ = 0;
    return length == 0 || sys::write_all(sys::calls_or_system(calls_), fd_, buffer_, length);
  }

  std::size_t pending() const { return length_; }

 private:
  bool put(unsigned char byte) {
    if (length_ == kBufferSize && !flush()) return false;
    TEMPCONV_ASSERT(length_ < kBufferSize);
    buffer_[length_++] = byte;
    return true;
  }

  int fd_;
  const sys::Calls* calls_;  // null: sys::kSystemCalls
  std::size_t length_ = 0;
  unsigned char buffer_[kBufferSize] = {};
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

}  // namespace tempconv::streams
