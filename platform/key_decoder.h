// Turns the bytes a terminal sends for keys into DOS key codes: a character
// as itself, an extended key as 0 followed by its DOS scan code.
//
// Understood: the xterm and VT sequences for the arrows, Home, End, Insert,
// Del, PgUp, PgDn, F1-F12 and Shift-Tab (modifier parameters are ignored);
// the keypad's characters in application mode; Esc followed by a letter or
// digit as that Alt key; a NUL byte as Ctrl-@ (0, 3); UTF-8 characters that
// code page 437 has, as their byte; a character that code page 437 lacks
// and that is Alt with a letter or digit in the 8-bit meta form (the
// letter's byte plus 128, as xterm sends Alt by default) as that Alt key.
// Mouse reports (SGR, "CSI < b ; x ; y M" or "m", and the X10 form "CSI M"
// and three bytes) become mouse events, never keys; keys and events come
// out in the order they came in. A sequence not understood gives no key
// at all: none of its bytes counts as a key of its own. An Esc that nothing
// follows within a short wait is the Escape key (27): the reader calls
// Timeout() when no byte came while Pending(), and also at the end of the
// input, so that a waiting Esc is not lost.
#ifndef PLATFORM_KEY_DECODER_H_
#define PLATFORM_KEY_DECODER_H_

#include <cstdint>
#include <deque>
#include <string>

#include "platform/mouse.h"

class KeyDecoder {
 public:
  void Feed(uint8_t byte);

  // True while the bytes so far may be the start of a longer sequence.
  bool Pending() const { return state_ != State::kIdle; }

  // No further byte came: what has been read counts as it stands.
  void Timeout();

  // True when the next input is a key (a byte of one: extended keys are
  // two, 0 and the scan code).
  bool HasKey() const { return !inputs_.empty() && !inputs_.front().IsMouse; }
  uint8_t TakeKey();
  uint8_t NextKey() const { return inputs_.front().Key; }  // only when HasKey()

  // The time, in milliseconds, of the bytes fed from now on: a press of the
  // left button on the cell of the last press, at most kDoubleClickMs
  // later, is a double click. Without times no press is one.
  void SetTime(int64_t milliseconds) {
    now_ = milliseconds;
    timed_ = true;
  }
  static constexpr int64_t kDoubleClickMs = 400;

  // True when the next input is a mouse event.
  bool HasMouseEvent() const { return !inputs_.empty() && inputs_.front().IsMouse; }
  MouseEvent TakeMouseEvent();

 private:
  enum class State { kIdle, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8, kX10Mouse };

  struct Input {
    bool IsMouse;
    uint8_t Key;
    MouseEvent Mouse;
  };

  void Key(uint8_t key);
  void Extended(uint8_t scanCode);
  void Mouse(int buttons, int column, int row, bool released);
  void FinishUtf8();
  void FinishCsi(uint8_t finalByte);
  void FinishSs3(uint8_t finalByte);
  void Idle(uint8_t byte);

  State state_ = State::kIdle;
  std::string params_;      // CSI or SS3 parameter bytes so far
  char32_t codePoint_ = 0;  // UTF-8 character so far
  int continuations_ = 0;   // UTF-8 continuation bytes still to come
  std::deque<Input> inputs_;
  int64_t now_ = 0;
  bool timed_ = false;  // whether lastPress_ may start a double click
  int64_t lastPressTime_ = 0;
  int16_t lastPressColumn_ = 0;
  int16_t lastPressRow_ = 0;
};

#endif  // PLATFORM_KEY_DECODER_H_
