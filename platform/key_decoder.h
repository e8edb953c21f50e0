// Turns the bytes a terminal sends for keys into DOS key codes: a character
// as itself, an extended key as 0 followed by its DOS scan code.
//
// Understood: the xterm and VT sequences for the arrows, Home, End, Insert,
// Del, PgUp, PgDn, F1-F12 and Shift-Tab (modifier parameters are ignored);
// the keypad's characters in application mode; Esc followed by a letter or
// digit as that Alt key; a NUL byte as Ctrl-@ (0, 3); UTF-8 characters that
// code page 437 has, as their byte. A sequence not understood gives no key
// at all: none of its bytes counts as a key of its own. An Esc that nothing
// follows within a short wait is the Escape key (27): the reader calls
// Timeout() when no byte came while Pending(), and also at the end of the
// input, so that a waiting Esc is not lost.
#ifndef PLATFORM_KEY_DECODER_H_
#define PLATFORM_KEY_DECODER_H_

#include <cstdint>
#include <deque>
#include <string>

class KeyDecoder {
 public:
  void Feed(uint8_t byte);

  // True while the bytes so far may be the start of a longer sequence.
  bool Pending() const { return state_ != State::kIdle; }

  // No further byte came: what has been read counts as it stands.
  void Timeout();

  bool HasKey() const { return !keys_.empty(); }
  uint8_t TakeKey();

 private:
  enum class State { kIdle, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };

  void Extended(uint8_t scanCode);
  void FinishCsi(uint8_t finalByte);
  void FinishSs3(uint8_t finalByte);
  void Idle(uint8_t byte);

  State state_ = State::kIdle;
  std::string params_;     // CSI or SS3 parameter bytes so far
  char32_t codePoint_ = 0;  // UTF-8 character so far
  int continuations_ = 0;  // UTF-8 continuation bytes still to come
  std::deque<uint8_t> keys_;
};

#endif  // PLATFORM_KEY_DECODER_H_
