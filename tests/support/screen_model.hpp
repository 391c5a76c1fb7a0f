// What a person sees on a terminal after a stream of bytes: a grid of
// character cells that understands the little that tempconv and a
// terminal's echo send: printable ASCII, carriage return, line feed (with
// scrolling at the bottom), backspace, tab, cursor home (ESC [ H) and erase
// display (ESC [ 2 J), and bracketed paste on and off (ESC [ ? 2004 h and
// l), whose state it keeps. Anything else is kept in `not_understood`, so a
// stray byte shows up instead of vanishing.
//
//   Screen screen(24, 80, '#');          // a window full of old text
//   screen.feed("\x1b[H\x1b[2JAb\r\nc");
//   screen.lines()    == {"Ab", "c"}
//   screen.cursor()   == {1, 1}
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tempconv::testing {

class Screen {
 public:
  Screen(int rows, int columns, char fill = ' ');

  void feed(std::string_view bytes);

  // Every row with its trailing blanks cut, and the blank rows at the bottom left out.
  std::vector<std::string> lines() const;
  // Row and column of the cursor, from 0.
  std::pair<int, int> cursor() const { return {row_, column_}; }
  const std::string& not_understood() const { return not_understood_; }
  // Whether the last word on bracketed paste was on.
  bool bracketed_paste() const { return bracketed_paste_; }

 private:
  void put(char c);
  void line_feed();
  void escape_sequence(std::string_view sequence);

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
  std::string pending_escape_;
  std::string not_understood_;
  bool bracketed_paste_ = false;
};

}  // namespace tempconv::testing
