/*
 * Applies a byte stream to a grid of cells, one byte at a time: feed moves the cursor itself or
 * hands the byte to put, line_feed or, once a sequence is complete, escape_sequence. The cursor
 * and a half-received sequence are kept between calls, so a stream may be cut at any byte. Between
 * bytes row_ stays below rows_, but column_ may equal columns_ after a full row.
 */
#include "support/screen_model.hpp"

#include <algorithm>

namespace tempconv::testing {

Screen::Screen(int rows, int columns, char fill)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), fill)) {}

void Screen::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (!pending_escape_.empty()) {
      pending_escape_ += c;
      // ESC [ parameters, then one final byte 0x40..0x7E.
      const auto byte = static_cast<unsigned char>(c);
      // Size 2 means this byte directly follows ESC. The '[' (0x5B) lies in the final-byte range
      // itself, so the test for a final byte has to wait for size 3.
      if (pending_escape_.size() == 2 && c != '[') {
        not_understood_ += pending_escape_;
        pending_escape_.clear();
      } else if (pending_escape_.size() > 2 && byte >= 0x40 && byte <= 0x7E) {
        escape_sequence(pending_escape_);
        pending_escape_.clear();
      }
      continue;
    }
    switch (c) {
      case '\x1b': pending_escape_ = c; break;
      case '\r': column_ = 0; break;
      case '\n': line_feed(); break;
      case '\b':
        if (column_ > 0) --column_;
        break;
      // To the next tab stop (every 8 columns), at most the last column.
      case '\t': column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1); break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
          put(c);
        } else {
          not_understood_ += c;
        }
    }
  }
}

void Screen::put(char c) {
  // The wrap waits for the next printable byte: the 80th character of an 80-column row leaves
  // column_ at 80, and a carriage return after it still goes back to the start of that same row.
  if (column_ == columns_) {
    column_ = 0;
    line_feed();
  }
  cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
  ++column_;
}

void Screen::line_feed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  // The new bottom row is blank, whatever fill the screen began with.
  cells_.emplace_back(static_cast<std::size_t>(columns_), ' ');
}

void Screen::escape_sequence(std::string_view sequence) {
  if (sequence == "\x1b[H") {
    row_ = 0;
    column_ = 0;
  } else if (sequence == "\x1b[2J") {
    // The cursor stays where it is; only ESC [ H homes it.
    for (auto& row : cells_) row.assign(static_cast<std::size_t>(columns_), ' ');
  } else if (sequence == "\x1b[?2004h") {
    bracketed_paste_ = true;
  } else if (sequence == "\x1b[?2004l") {
    bracketed_paste_ = false;
  } else {
    not_understood_ += sequence;
  }
}

std::vector<std::string> Screen::lines() const {
  std::vector<std::string> shown;
  for (const auto& row : cells_) {
    const auto end = row.find_last_not_of(' ');
    shown.push_back(end == std::string::npos ? std::string() : row.substr(0, end + 1));
  }
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  return shown;
}

}  // namespace tempconv::testing
