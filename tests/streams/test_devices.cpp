// The devices under the streams on their own: an output device's failed
// write, text mode's changes to a block read, and the terminal line
// splitter of handle 0.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "streams/devices.hpp"
#include "support/fake_io.hpp"

namespace {

using tempconv::streams::InputDevice;
using tempconv::streams::OutputDevice;
using tempconv::testing::FakeIo;

// Append reports the failed write of a full buffer,
// also for the CR that a line feed adds.
TEST(OutputDevice, AppendReportsTheFailedWriteOfAFullBuffer) {
  for (const unsigned char byte : {static_cast<unsigned char>('y'), static_cast<unsigned char>('\n')}) {
    SCOPED_TRACE(static_cast<int>(byte));
    FakeIo::reset();
    FakeIo::writes = {{-1, ENOSPC}};
    OutputDevice device(1, FakeIo::calls());
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(device.append('x'));
    EXPECT_FALSE(device.append(byte));
    EXPECT_EQ(device.pending(), 0u);
  }
}

// Read from a file or pipe, a CR goes; typed at a terminal, every CR is a
// line end that becomes LF (the bytes stay in place, one line per read). In
// both, 0x1A cuts the block and ends the input.
TEST(TextBlocks, CarriageReturnsGoOrBecomeLineFeedsAndTheEndOfFileCharacterCuts) {
  using Prepare = std::size_t (*)(unsigned char*, std::size_t, bool&);
  const Prepare from_a_file = tempconv::streams::prepare_text_block;
  const Prepare typed = tempconv::streams::prepare_typed_block;
  struct Case {
    Prepare prepare;
    std::string block;
    std::string kept;
    bool ended;
  };
  const Case cases[] = {
      {from_a_file, "37\r\n", "37\n", false},
      {from_a_file, "\r\r\r", "", false},
      {from_a_file,
       "1\x1a"
       "2",
       "1", true},
      {from_a_file, "\x1a", "", true},
      {from_a_file, std::string("\xff\x00\r7", 4),
       std::string("\xff\x00"
                   "7",
                   3),
       false},
      {typed, "37\r", "37\n", false},
      {typed, "\r\r1\n", "\n\n1\n", false},
      {typed,
       "1\x1a"
       "2\r",
       "1", true},
      {typed, "\x1a", "", true},
      {typed, "\r\x1a", "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.prepare == typed ? "typed " : "from a file ")
                                      << ::testing::PrintToString(c.block));
    std::string block = c.block;
    bool ended = false;
    const std::size_t kept = c.prepare(reinterpret_cast<unsigned char*>(block.data()), block.size(), ended);
    EXPECT_EQ(block.substr(0, kept), c.kept);
    EXPECT_EQ(ended, c.ended);
  }
}

// What one read of the device handed over, and whether it had to ask the
// system for it.
struct Handed {
  std::string bytes;
  int system_reads;
};

// Reads of `count` bytes each, as many as `counts` lists, from a device
// whose system calls deliver `blocks`.
std::vector<Handed> read_through(bool terminal, const std::vector<std::string>& blocks,
                                 const std::vector<std::size_t>& counts) {
  FakeIo::reset();
  for (const std::string& block : blocks) FakeIo::feed(block);
  InputDevice device(0, FakeIo::calls());
  device.set_splits_lines(terminal);
  std::vector<Handed> handed;
  for (const std::size_t count : counts) {
    std::string buffer(count, '?');
    const int before = FakeIo::read_calls;
    const ssize_t n = device.read(buffer.data(), count);
    buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    handed.push_back({buffer, FakeIo::read_calls - before});
  }
  return handed;
}

bool operator==(const Handed& a, const Handed& b) { return a.bytes == b.bytes && a.system_reads == b.system_reads; }
void PrintTo(const Handed& h, std::ostream* out) { *out << ::testing::PrintToString(h.bytes) << "/" << h.system_reads; }

// A terminal's block is handed over one line at a time, CR or LF ending a
// line; the rest comes from what was kept, without asking the system, and
// a short read (the key wait's one byte) takes only what it asks for.
TEST(TypedLines, ATerminalsBlockIsHandedOverALineAtATime) {
  EXPECT_EQ(read_through(true, {"37\r1\rx"}, {512, 512, 1, 512}),
            (std::vector<Handed>{{"37\r", 1}, {"1\r", 0}, {"x", 0}, {"", 1}}));
  EXPECT_EQ(read_through(true, {"1\n\n2\r\n"}, {512, 512, 512, 512}),
            (std::vector<Handed>{{"1\n", 1}, {"\n", 0}, {"2\r", 0}, {"\n", 0}}));
  EXPECT_EQ(read_through(true, {"x\rab\rc"}, {512, 1, 1, 1, 512}),
            (std::vector<Handed>{{"x\r", 1}, {"a", 0}, {"b", 0}, {"\r", 0}, {"c", 0}}));
  EXPECT_EQ(read_through(true, {"\x1b[A"}, {1, 1, 1}), (std::vector<Handed>{{"\x1b", 1}, {"[", 1}, {"A", 1}}));
  EXPECT_EQ(read_through(true, {"no line end", "12\r"}, {512, 512}),
            (std::vector<Handed>{{"no line end", 1}, {"12\r", 1}}));
}

TEST(TypedLines, AFileOrPipeBlockPassesWhole) {
  EXPECT_EQ(read_through(false, {"37\r1\rx"}, {512, 512}), (std::vector<Handed>{{"37\r1\rx", 1}, {"", 1}}));
  EXPECT_EQ(read_through(false, {"37\n1\n"}, {512}), (std::vector<Handed>{{"37\n1\n", 1}}));
}

TEST(TypedLines, LineLength) {
  const auto length = [](const std::string& bytes) {
    return tempconv::streams::typed_line_length(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  };
  EXPECT_EQ(length(""), 0u);
  EXPECT_EQ(length("abc"), 3u);
  EXPECT_EQ(length("\rabc"), 1u);
  EXPECT_EQ(length("ab\ncd\r"), 3u);
  EXPECT_EQ(length("ab\x0b\x0c\r"), 5u);
}

}  // namespace
