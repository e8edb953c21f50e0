// The renderer: over any run of screen changes, cursor moves, resizes and
// invalidations, all it sends is CSI sequences (cursor moves, clearing,
// colours, cursor visibility) and the UTF-8 CP437 glyphs of bytes, never a
// control character and never a glyph off the terminal's edge; after each
// update the terminal shows the screen's visible part and its cursor.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/internal/screen.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/test_machine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The attribute of the terminal's default colours; an SGR that names the
// colours of attribute 7 explicitly shows as kExplicit | 7.
constexpr int kDefault = 7;
// Lies above the 8 bits of an attribute, so 0x107 equals no cell's colours and not kDefault
// either: attribute 7 has to be sent as a plain reset, inside the screen and outside it.
constexpr int kExplicit = 0x100;

// The DOS colour of each ANSI colour number 0-7.
constexpr int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// No byte has this value, so a position never written or cleared cannot pass for a cell.
constexpr int kUnknown = -1;

// The byte each glyph shows (the first, where two look alike).
const std::map<std::string, int>& GlyphBytes() {
  static const std::map<std::string, int> bytes = [] {
    std::map<std::string, int> m;
    // emplace keeps the entry already there, so a glyph shared by several bytes maps to the lowest
    // of them.
    for (int b = 0; b < 256; ++b) m.emplace(std::string(Cp437Glyph(uint8_t(b))), b);
    return m;
  }();
  return bytes;
}

// A terminal of rows x columns whose contents are unknown until cleared.
class Terminal {
 public:
  // The cursor position and the colours are unknown at first too, so output must set both before
  // its first glyph.
  Terminal(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        glyph_(rows * columns, kUnknown),
        attr_(rows * columns, -1) {}

  // Takes one update's output as a whole: a sequence or a character cut off by its end is a
  // failure, not something continued in the next call.
  void Receive(std::string_view out) {
    size_t i = 0;
    while (i < out.size()) {
      uint8_t c = uint8_t(out[i]);
      if (c == 0x1b) {
        if (i + 1 >= out.size() || out[i + 1] != '[') Fail("an escape that is not a CSI", out, i);
        // Parameter and intermediate bytes are 0x20 to 0x3F; the byte after them must be a final
        // byte, 0x40 to 0x7E.
        size_t end = i + 2;
        while (end < out.size() && uint8_t(out[end]) >= 0x20 && uint8_t(out[end]) <= 0x3f) ++end;
        if (end == out.size() || uint8_t(out[end]) < 0x40 || uint8_t(out[end]) > 0x7e) {
          Fail("an unfinished CSI", out, i);
        }
        Sequence(out.substr(i + 2, end - i - 2), out[end], out, i);
        i = end + 1;
        continue;
      }
      // The lead byte gives the length. Continuation bytes and leads of four-byte characters get 0
      // and are refused.
      size_t length = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : 0;
      if (length == 0 || i + length > out.size()) Fail("malformed UTF-8", out, i);
      // The shift leaves the lead byte's payload bits: for E2 96 88 the mask is 0x0F, and 2, 0x16
      // and 8 combine to 0x2588.
      char32_t code = length == 1 ? c : c & (0x7f >> length);
      for (size_t k = 1; k < length; ++k) {
        if ((uint8_t(out[i + k]) & 0xc0) != 0x80) Fail("malformed UTF-8", out, i);
        code = (code << 6) | (uint8_t(out[i + k]) & 0x3f);
      }
      // Refuses the C0 controls, DEL and the C1 controls, line ends included, so lines can be
      // changed by cursor moves alone.
      if (code < 0x20 || (code >= 0x7f && code < 0xa0)) Fail("a control character", out, i);
      auto shown = GlyphBytes().find(std::string(out.substr(i, length)));
      if (shown == GlyphBytes().end()) Fail("a character that is no CP437 glyph", out, i);
      if (row_ < 1 || row_ > rows_ || column_ < 1 || column_ > columns_) {
        Fail("a glyph off the terminal", out, i);
      }
      if (attrNow_ < 0) Fail("a glyph in unknown colours", out, i);
      glyph_[Index(row_, column_)] = shown->second;
      attr_[Index(row_, column_)] = attrNow_;
      // After column 80 of 80 this holds 81. That is allowed as long as a cursor move comes before
      // the next glyph, which would otherwise fail the edge check.
      ++column_;  // past the last column: the next glyph would wrap
      i += length;
    }
  }

  // The terminal shows the screen's visible part and its cursor.
  void CheckShows() const {
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        const int glyph = glyph_[Index(row, column)];
        int attr = attr_[Index(row, column)];
        auto at = [row, column] {
          return " at row " + std::to_string(row) + " column " + std::to_string(column);
        };
        // Where the terminal is larger than the screen, the surplus must have been cleared or
        // written as blanks in the default colours; explicit white on black does not count.
        if (row > kScreenRows || column > kScreenColumns) {
          if (glyph != ' ' || attr != kDefault)
            PropertyFailed("outside the screen stays blank" + at());
          continue;
        }
        Cell cell = ScreenCell(column, row);
        // Different bytes with the same glyph are equal to the viewer. kUnknown is tested before
        // the conversion to uint8_t, which would turn -1 into byte 255.
        if (glyph != cell.Character &&
            (glyph == kUnknown || Cp437Glyph(uint8_t(glyph)) != Cp437Glyph(cell.Character))) {
          PropertyFailed("the cell's glyph" + at(), "that of byte " + std::to_string(glyph) +
                                                        " for byte " +
                                                        std::to_string(cell.Character));
        }
        // Bit 7 of the attribute is left out of the comparison, as the accepted backgrounds reach
        // only 0 to 7: attribute 0x9E must show as 0x1E.
        if (attr != (cell.Attr & 0x7f)) {
          PropertyFailed("the cell's colours" + at(),
                         std::to_string(attr) + " for attribute " + std::to_string(cell.Attr));
        }
      }
    }
    const int x = WhereX(), y = WhereY();
    // The cursor must be hidden when it lies beyond the terminal's edge, as on a terminal smaller
    // than the screen. Its position is compared only while it is shown.
    const bool inside =
        x <= std::min(columns_, kScreenColumns) && y <= std::min(rows_, kScreenRows);
    if (shown_ != inside) PropertyFailed(inside ? "the cursor shown" : "the cursor hidden");
    if (inside && (row_ != y || column_ != x)) {
      PropertyFailed("the cursor where the screen has it",
                     std::to_string(row_) + "," + std::to_string(column_) + " for " +
                         std::to_string(y) + "," + std::to_string(x));
    }
  }

 private:
  // Rows and columns count from 1: row 2, column 3 of 80 columns is index 82.
  int Index(int row, int column) const { return (row - 1) * columns_ + column - 1; }

  [[noreturn]] static void Fail(std::string_view what, std::string_view out, size_t at) {
    PropertyFailed(what, "at byte " + std::to_string(at) + " of " + Shown(out));
  }

  // Accepts just the few sequences listed here and applies them to the terminal's state; anything
  // else fails, even if a real terminal would understand it.
  void Sequence(std::string_view params, char final, std::string_view out, size_t at) {
    std::vector<int> numbers;
    bool question = !params.empty() && params[0] == '?';
    std::string_view digits = params.substr(question ? 1 : 0);
    // The loop also runs with pos at the end, so empty parameters, as in a bare "m" or after a
    // trailing semicolon, are seen and refused.
    for (size_t pos = 0; pos <= digits.size();) {
      size_t end = std::min(digits.find(';', pos), digits.size());
      std::string_view number = digits.substr(pos, end - pos);
      // At most four digits, so that stoi cannot overflow.
      if (number.empty() || number.size() > 4 ||
          number.find_first_not_of("0123456789") != std::string_view::npos) {
        Fail("a CSI parameter that is not a number", out, at);
      }
      numbers.push_back(std::stoi(std::string(number)));
      pos = end + 1;
    }
    if (question && numbers == std::vector<int>{25} && (final == 'h' || final == 'l')) {
      shown_ = final == 'h';
    } else if (!question && final == 'H' && numbers.size() == 2) {
      if (numbers[0] < 1 || numbers[0] > rows_ || numbers[1] < 1 || numbers[1] > columns_) {
        Fail("a cursor move off the terminal", out, at);
      }
      row_ = numbers[0];
      column_ = numbers[1];
    } else if (!question && final == 'J' && numbers == std::vector<int>{2}) {
      // Clearing fills with the current colours, so they must have been set before. The cursor
      // stays where it was.
      if (attrNow_ < 0) Fail("clearing in unknown colours", out, at);
      std::fill(glyph_.begin(), glyph_.end(), ' ');
      std::fill(attr_.begin(), attr_.end(), attrNow_);
    } else if (!question && final == 'm' && numbers == std::vector<int>{0}) {
      attrNow_ = kDefault;
    } else if (!question && final == 'm' && numbers.size() == 3 && numbers[0] == 0) {
      // The leading 0 resets first, so each colour sequence is complete and nothing carries over
      // from the one before.
      int fg = numbers[1], bg = numbers[2];
      bool bright = fg >= 90 && fg <= 97;
      if (!(bright || (fg >= 30 && fg <= 37)) || bg < 40 || bg > 47)
        Fail("an unknown colour", out, at);
      // For 0;93;44 the foreground is kDosOfAnsi[3] + 8 = 14 and the background kDosOfAnsi[4] = 1,
      // shifted to 16: attribute 0x1E.
      attrNow_ = (kDosOfAnsi[fg - (bright ? 90 : 30)] + (bright ? 8 : 0)) | kDosOfAnsi[bg - 40]
                                                                                << 4;
      if (attrNow_ == kDefault) attrNow_ |= kExplicit;
    } else {
      Fail("an unknown CSI sequence", out, at);
    }
  }

  int rows_, columns_;
  std::vector<int> glyph_;    // the byte whose glyph is shown; kUnknown before clearing
  std::vector<int> attr_;     // -1 while unknown
  int attrNow_ = -1;          // what the terminal writes and clears in; -1 unknown
  int row_ = 0, column_ = 0;  // 0 while unknown
  // A new terminal shows its cursor, so after a resize the renderer must hide it again if it lies
  // outside.
  bool shown_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  StartTestMachine();
  int rows = input.ConsumeIntegralInRange(1, 40);
  int columns = input.ConsumeIntegralInRange(1, 100);
  Renderer renderer;
  Terminal terminal(rows, columns);
  // Captures by reference, so that after a resize it uses the new size and the replaced terminal.
  auto update = [&] {
    terminal.Receive(renderer.Update(CurrentScreenImage(), rows, columns));
    terminal.CheckShows();
  };
  // Each turn takes at least the byte that chooses the action, so the loop ends with the input.
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
      case 0: {  // a run of cells, as text written to the screen
        int column = input.ConsumeIntegralInRange(1, kScreenColumns);
        int row = input.ConsumeIntegralInRange(1, kScreenRows);
        uint8_t attr = input.ConsumeIntegral<uint8_t>();
        std::string text = input.ConsumeRandomLengthString(160);
        for (char c : text) {
          // Changes only the screen; changes may pile up over several turns before an update has
          // to send them.
          SetScreenCell(column, row, Cell{uint8_t(c), attr});
          // Text runs on into the next row, and from the last row back to the first, where the
          // remainder is 0.
          if (++column > kScreenColumns) {
            column = 1;
            row = row % kScreenRows + 1;
          }
        }
        break;
      }
      case 1: {
        int16_t column = input.ConsumeIntegralInRange<int16_t>(1, kScreenColumns);
        int16_t row = input.ConsumeIntegralInRange<int16_t>(1, kScreenRows);
        GotoXY(column, row);
        break;
      }
      case 2:
        update();
        break;
      case 3:  // the terminal resized: what it shows is unknown
        rows = input.ConsumeIntegralInRange(1, 40);
        columns = input.ConsumeIntegralInRange(1, 100);
        // The fresh terminal has forgotten everything, so the update passes only if Invalidate
        // makes the renderer send the whole picture again, colours and cursor included.
        terminal = Terminal(rows, columns);
        renderer.Invalidate();
        update();
        break;
      // The same loss of contents without a change of size, which the renderer cannot notice from
      // rows and columns.
      case 4:  // redrawn by someone else
        terminal = Terminal(rows, columns);
        renderer.Invalidate();
        update();
        break;
    }
  }
  // Checks the changes made since the last update, and the first drawing when the input held no
  // actions at all.
  update();
  return 0;
}
