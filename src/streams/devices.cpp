// The devices of the standard streams and text mode (devices.hpp).
#include "streams/devices.hpp"

#include <algorithm>
#include <cstring>

#include "sys/assertion.hpp"

namespace tempconv::streams {

std::size_t typed_line_length(const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') return i + 1;
  }
  return length;
}

ssize_t InputDevice::read_line(void* buffer, std::size_t count) {
  TEMPCONV_ASSERT(count > 0 && count <= kBufferSize);
  auto* bytes = static_cast<unsigned char*>(buffer);
  // A line longer than `count` goes out in pieces: the start moves on by what was copied, so the
  // next call continues inside the same line.
  if (pending_length_ > 0) {
    const unsigned char* kept = pending_ + pending_start_;
    const std::size_t n = std::min(count, typed_line_length(kept, pending_length_));
    std::memcpy(bytes, kept, n);
    pending_start_ += n;
    pending_length_ -= n;
    return static_cast<ssize_t>(n);
  }
  const ssize_t n = sys::read_some(sys::calls_or_system(calls_), fd_, bytes, count);
  // Tested before any cast to size_t: -1 would become a huge length. With nothing kept at this
  // point, the pending fields stay valid as they are.
  if (n <= 0 || !splits_lines_) return n;
  const std::size_t line = typed_line_length(bytes, static_cast<std::size_t>(n));
  // The first line stays in the caller's buffer and the rest is kept. "37\r1\rx" is 6 bytes: 3 are
  // returned and "1\rx" is kept. The rest fits pending_ because `count` is at most kBufferSize.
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

// Compacts in place: `kept` never passes `i`, so no byte is overwritten before it is read. `ended`
// is only ever set, so the caller must clear it beforehand.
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

}  // namespace tempconv::streams
