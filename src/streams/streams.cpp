// The stream objects and the four standard streams (streams.hpp).
#include "streams/streams.hpp"

#include <unistd.h>

#include <cstring>

#include "streams/format_real.hpp"
#include "sys/assertion.hpp"

namespace tempconv::streams {

namespace {

// The precision format_real is given: 0, the default of six decimals, as
// nothing in the program sets another.
constexpr int kPrecision = 0;

}  // namespace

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
  const RealText text = format_real(value, kPrecision);
  insert(text.view());
  return *this;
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

namespace {

constinit OutputDevice stdout_device(STDOUT_FILENO, sys::kSystemCalls);
constinit OutputDevice stderr_device(STDERR_FILENO, sys::kSystemCalls);

}  // namespace

// set_up makes cout unit-buffered on a character device before anything is
// written; nothing is ever written to clog.
constinit OutStream cout(stdout_device, nullptr, false);
constinit OutStream cerr(stderr_device, &cout, true);
constinit OutStream clog(stderr_device, &cout, false);
constinit InStream cin(STDIN_FILENO, sys::kSystemCalls, &cout);

void set_up() {
  cout.set_unit_buffered(sys::is_character_device(STDOUT_FILENO));
  cin.device().set_splits_lines(sys::may_merge_typed_lines(STDIN_FILENO));
}

bool end_of_process_flush() {
  cerr.flush();
  cout.flush();
  const bool out_written = stdout_device.flush();
  const bool err_written = stderr_device.flush();
  return out_written && err_written && !cout.failed() && !cerr.failed() && !clog.failed();
}

}  // namespace tempconv::streams
