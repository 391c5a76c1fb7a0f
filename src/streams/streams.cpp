#include "streams/streams.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "streams/format_real.hpp"
#include "sys/assertion.hpp"

namespace tempconv::streams {

// ---- output ----------------------------------------------------------------

bool OutputDevice::put(unsigned char byte) {
  if (length_ == kBufferSize && !flush()) return false;
  TEMPCONV_ASSERT(length_ < kBufferSize);
  buffer_[length_++] = byte;
  return true;
}

bool OutputDevice::append(unsigned char byte) {
  if (byte == '\n' && !put('\r')) return false;
  return put(byte);
}

void OutStream::insert(std::string_view text) {
  if (failed_) return;
  if (tie_ != nullptr) tie_->flush();
  for (char c : text) {
    if (!device_->append(static_cast<unsigned char>(c))) {
      failed_ = true;
      return;
    }
  }
  if (unit_buffered_) flush();
}

OutStream& OutStream::operator<<(const char* text) {
  insert(std::string_view(text, std::strlen(text)));
  return *this;
}

OutStream& OutStream::operator<<(float value) {
  const RealText text = format_real(value, precision_);
  insert(text.view());
  return *this;
}

// ---- input -----------------------------------------------------------------

std::size_t typed_line_length(const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') return i + 1;
  }
  return length;
}

ssize_t InputDevice::read_line(void* buffer, std::size_t count) {
  TEMPCONV_ASSERT(count > 0 && count <= kBufferSize);
  auto* bytes = static_cast<unsigned char*>(buffer);
  if (pending_length_ > 0) {
    const unsigned char* kept = pending_ + pending_start_;
    const std::size_t n = std::min(count, typed_line_length(kept, pending_length_));
    std::memcpy(bytes, kept, n);
    pending_start_ += n;
    pending_length_ -= n;
    return static_cast<ssize_t>(n);
  }
  const ssize_t n = sys::read_some(sys::calls_or_system(calls_), fd_, bytes, count);
  if (n <= 0 || !splits_lines_) return n;
  const std::size_t line = typed_line_length(bytes, static_cast<std::size_t>(n));
  pending_start_ = 0;
  pending_length_ = static_cast<std::size_t>(n) - line;
  std::memcpy(pending_, bytes + line, pending_length_);
  return static_cast<ssize_t>(line);
}

std::size_t prepare_typed_block(unsigned char* block, std::size_t length, bool& ended) {
  for (std::size_t i = 0; i < length; ++i) {
    if (block[i] == 0x1A) {
      ended = true;
      return i;
    }
    if (block[i] == '\r') block[i] = '\n';
  }
  return length;
}

std::size_t prepare_text_block(unsigned char* block, std::size_t length, bool& ended) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = block[i];
    if (byte == 0x1A) {
      ended = true;
      break;
    }
    if (byte != '\r') block[kept++] = byte;
  }
  return kept;
}

bool InStream::refill() {
  position_ = 0;
  length_ = 0;
  while (!ctrl_z_met_) {
    const ssize_t n = device_.read(buffer_, kBufferSize);
    if (n <= 0) return false;
    TEMPCONV_ASSERT(static_cast<std::size_t>(n) <= kBufferSize);
    const auto got = static_cast<std::size_t>(n);
    length_ = device_.splits_lines() ? prepare_typed_block(buffer_, got, ctrl_z_met_)
                                     : prepare_text_block(buffer_, got, ctrl_z_met_);
    // A block of carriage returns alone is no end of the input: ask again.
    if (length_ > 0) return true;
  }
  return false;
}

// ---- the standard streams --------------------------------------------------

namespace {

constinit OutputDevice stdout_device(STDOUT_FILENO, sys::kSystemCalls);
constinit OutputDevice stderr_device(STDERR_FILENO, sys::kSystemCalls);

}  // namespace

// cout's unit buffering is chosen at start (set_up), before anything is
// written, so its first value here never shows. clog's never shows either:
// the program writes nothing to clog; it only flushes it at the end.
constinit OutStream cout(stdout_device, nullptr, false);
constinit OutStream cerr(stderr_device, &cout, true);
constinit OutStream clog(stderr_device, &cout, false);
constinit InStream cin(STDIN_FILENO, sys::kSystemCalls, &cout);

void set_up() {
  cout.set_unit_buffered(sys::is_character_device(STDOUT_FILENO));
  cin.device().set_splits_lines(sys::may_merge_typed_lines(STDIN_FILENO));
}

bool end_of_process_flush() {
  clog.flush();
  cerr.flush();
  cout.flush();
  const bool out_written = stdout_device.flush();
  const bool err_written = stderr_device.flush();
  return out_written && err_written && !cout.failed() && !cerr.failed() && !clog.failed();
}

}  // namespace tempconv::streams
