// The stream objects over fake devices: when bytes reach the device, text
// mode through a stream, the failed state, the coupling of cin to cout, and
// cin's reading of typed and file lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "fpu/fp_environment.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"
#include "support/fake_io.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::streams::InStream;
using tempconv::streams::kBufferSize;
using tempconv::streams::OutputDevice;
using tempconv::streams::OutStream;
using tempconv::testing::FakeIo;

class Streams : public tempconv::testing::UnderProgramSettings {
 protected:
  OutputDevice device_{1, FakeIo::calls()};
};

TEST_F(Streams, BufferedOutputWaitsForAFlush) {
  OutStream out(device_, nullptr, false);
  out << "Enter the temperature=" << 98.59999847412109375f;
  EXPECT_EQ(FakeIo::write_calls, 0);
  out.flush();
  EXPECT_EQ(FakeIo::written, "Enter the temperature=98.599998");
  EXPECT_EQ(FakeIo::write_calls, 1);
}

TEST_F(Streams, UnitBufferedOutputWritesEachInsertionOnItsOwn) {
  OutStream out(device_, nullptr, true);
  out << "Faranheit=";
  EXPECT_EQ(FakeIo::written, "Faranheit=");
  out << 212.0f;
  EXPECT_EQ(FakeIo::written, "Faranheit=212");
  out << "";  // an empty text writes nothing, not even an empty write
  EXPECT_EQ(FakeIo::write_calls, 2);
}

TEST_F(Streams, AFullBufferGoesOutAsOneBlockWhenTheNextByteArrives) {
  OutStream out(device_, nullptr, false);
  const std::string block(kBufferSize, 'x');
  out << block.c_str();
  EXPECT_EQ(FakeIo::write_calls, 0) << "512 bytes fit; nothing is written yet";
  out << "y";
  EXPECT_EQ(FakeIo::write_calls, 1);
  EXPECT_EQ(FakeIo::written, block);
  out.flush();
  EXPECT_EQ(FakeIo::written, block + "y");
}

// The buffer holds 512 bytes, no more and no fewer (the size written out
// here, not taken from the header, so a changed constant shows): the 512th
// byte stays pending, the 513th sends the 512 as one write.
TEST_F(Streams, TheBufferHoldsFiveHundredAndTwelveBytes) {
  OutStream out(device_, nullptr, false);
  const std::string block(512, 'x');
  out << std::string(511, 'x').c_str() << "x";
  EXPECT_EQ(FakeIo::write_calls, 0);
  EXPECT_EQ(device_.pending(), 512u);
  out << "y";
  EXPECT_EQ(FakeIo::write_calls, 1);
  EXPECT_EQ(FakeIo::written, block);
  EXPECT_EQ(device_.pending(), 1u);
}

// In text mode the CR of a line feed takes a place in the buffer of its own:
// with 511 bytes pending, the CR is the 512th byte and its LF starts the
// next block; with 512 pending, the CR itself sends them.
TEST_F(Streams, TheCarriageReturnOfALineFeedCanFillTheBuffer) {
  const struct {
    std::size_t before;
    std::string first_block;
    std::size_t pending;
  } cases[] = {
      {511, std::string(511, 'x') + "\r", 1},
      {512, std::string(512, 'x'), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    FakeIo::reset();
    OutputDevice device(1, FakeIo::calls());
    OutStream out(device, nullptr, false);
    out << std::string(c.before, 'x').c_str() << "\n";
    EXPECT_EQ(FakeIo::written, c.first_block);
    EXPECT_EQ(device.pending(), c.pending);
    out.flush();
    EXPECT_EQ(FakeIo::written, std::string(c.before, 'x') + "\r\n");
  }
}

// A device that fails when the buffer is full: the insertion that needed the
// room fails, the stream is in its failed state at once (before any flush of
// its own), and what is left of that text and every later one is dropped.
// The same when the byte that needed the room is the CR of a line feed: the
// failed CR is not followed by its LF.
TEST_F(Streams, ADeviceThatFailsWhenTheBufferIsFull) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"the 513th byte", std::string(600, 'x')},
      {"the CR before a line feed", std::string(512, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo::reset();
    FakeIo::writes = {{-1, EIO}};
    OutputDevice device(1, FakeIo::calls());
    OutStream out(device, nullptr, false);
    out << c.text.c_str();
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(FakeIo::write_calls, 1);
    EXPECT_EQ(device.pending(), 0u) << "nothing of the failed text stays pending";
    out << "more";
    out.flush();
    EXPECT_EQ(device.pending(), 0u);
    EXPECT_EQ(FakeIo::write_calls, 1);
    EXPECT_EQ(FakeIo::written, "");
  }
}

TEST_F(Streams, LineFeedsAreWrittenAsCarriageReturnAndLineFeed) {
  OutStream out(device_, nullptr, false);
  out << "a\nb\r\x1a\n";
  out.flush();
  EXPECT_EQ(FakeIo::written, "a\r\nb\r\x1a\r\n");
}

TEST_F(Streams, ShortAndInterruptedWritesAreCompleted) {
  FakeIo::writes = {{3, 0}, {-1, EINTR}, {2, 0}};
  OutStream out(device_, nullptr, false);
  out << "Celsius=100";
  out.flush();
  EXPECT_EQ(FakeIo::written, "Celsius=100");
  EXPECT_FALSE(out.failed());
}

TEST_F(Streams, AFailedWriteSkipsEveryLaterInsertionWhole) {
  FakeIo::writes = {{-1, ENOSPC}};
  OutStream out(device_, nullptr, true);
  out << "Enter";
  EXPECT_TRUE(out.failed());
  out << "Choose" << 1.0f;
  out.flush();
  EXPECT_EQ(FakeIo::write_calls, 1) << "nothing is written or flushed once failed";
  EXPECT_EQ(device_.pending(), 0u);
}

TEST_F(Streams, BytesWrittenBeforeAFailureStayWritten) {
  FakeIo::writes = {{4, 0}, {0, 0}};  // a disk that fills up: a short count, then nothing
  OutStream out(device_, nullptr, false);
  out << "Enter the";
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(FakeIo::written, "Ente");
}

TEST_F(Streams, ATiedStreamFlushesItsTieFirst) {
  OutStream cout(device_, nullptr, false);
  OutputDevice err_device(2, FakeIo::calls());
  OutStream clog(err_device, &cout, false);
  cout << "prompt";
  clog << "";
  EXPECT_EQ(FakeIo::written, "prompt");
}

TEST_F(Streams, AGoodCinFlushesCoutBeforeItWaitsAndAFailedOneDoesNot) {
  OutStream cout(device_, nullptr, false);
  InStream cin(0, FakeIo::calls(), &cout);
  cout << "Enter the temperature=";
  FakeIo::feed("x");
  float t = 0.0f;
  tempconv::streams::read_real(cin, t);
  EXPECT_EQ(FakeIo::written, "Enter the temperature=");
  cout << "Choose a value 1 or 2=";
  tempconv::streams::read_real(cin, t);
  EXPECT_EQ(FakeIo::written, "Enter the temperature=");
}

// An input stream tied to nothing reads as a tied one does, flushing nothing.
TEST_F(Streams, AnUntiedInputStreamReadsAndFlushesNothing) {
  OutStream out(device_, nullptr, false);
  InStream in(0, FakeIo::calls(), nullptr);
  out << "pending";
  FakeIo::feed("42 ");
  float t = 0.0f;
  tempconv::streams::read_real(in, t);
  EXPECT_EQ(t, 42.0f);
  EXPECT_EQ(FakeIo::write_calls, 0);
  EXPECT_EQ(device_.pending(), 7u);
}

// Through cin: from a terminal each CR is a line end, so the numbers stay
// apart; from a file or pipe it is dropped, joining them, as always.
TEST(TypedLines, ATerminalsCarriageReturnEndsANumberAFilesIsDropped) {
  struct Case {
    bool terminal;
    std::string input;
    std::vector<float> numbers;
  };
  const Case cases[] = {
      {true, "12\r34", {12.0f, 34.0f}},     {false, "12\r34", {1234.0f, 1234.0f}},
      {true, "37\r\n1\r\n", {37.0f, 1.0f}}, {false, "37\r\n1\r\n", {37.0f, 1.0f}},
      {true, "\r\r5\r", {5.0f, 5.0f}},      {true, "7\x1a\r8", {7.0f, 7.0f}},
  };
  for (const Case& c : cases) {
    FakeIo::reset();
    FakeIo::feed(c.input);
    InStream in(0, FakeIo::calls(), nullptr);
    in.device().set_splits_lines(c.terminal);
    float first = 0.0f;
    float second = 0.0f;
    tempconv::streams::read_real(in, first);
    second = first;
    tempconv::streams::read_real(in, second);
    EXPECT_EQ((std::vector<float>{first, second}), c.numbers) << c.terminal << " " << ::testing::PrintToString(c.input);
  }
}

}  // namespace
