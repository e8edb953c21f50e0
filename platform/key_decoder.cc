#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

constexpr uint8_t kEsc = 27;

// A parameter list longer than this is no key's or mouse report's; the rest
// is not kept.
constexpr size_t kMaxParams = 24;

// The low bits of a mouse report's button byte, and its flags.
constexpr int kButtonBits = 3;
constexpr int kMotionFlag = 32;
constexpr int kWheelFlag = 64;
constexpr int kExtraButtonFlag = 128;  // buttons 8 to 11

// The three numbers of "< b ; x ; y", or false when the text is not that.
bool ParseSgrMouse(const std::string& params, int numbers[3]) {
  if (params.empty() || params[0] != '<') return false;
  int count = 0;
  numbers[0] = 0;
  bool digit = false;
  for (size_t i = 1; i < params.size(); ++i) {
    char c = params[i];
    if (c >= '0' && c <= '9') {
      if (numbers[count] > 99999) return false;
      numbers[count] = numbers[count] * 10 + (c - '0');
      digit = true;
    } else if (c == ';' && digit && count < 2) {
      numbers[++count] = 0;
      digit = false;
    } else {
      return false;
    }
  }
  return count == 2 && digit;
}

// Scan code of Alt with a letter or digit, 0 for any other byte.
uint8_t AltScanCode(uint8_t byte) {
  // The letters in keyboard order, by row: Q-P from 16, A-L from 30, Z-M from 44.
  static constexpr char kRows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kRowStart[3] = {kScanAltQ, kScanAltA, kScanAltZ};
  uint8_t lower = (byte >= 'A' && byte <= 'Z') ? byte + 32 : byte;
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kRows[row][i]; ++i) {
      if (kRows[row][i] == lower) return kRowStart[row] + i;
    }
  }
  if (byte >= '1' && byte <= '9') return kScanAlt1 + (byte - '1');
  if (byte == '0') return kScanAlt0;
  return 0;
}

// The key of a "CSI n ~" sequence, 0 when n is none.
uint8_t TildeScanCode(int n) {
  // clang-format off
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    case 11: case 12: case 13: case 14: case 15: return kScanF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kScanF1 + 5 + (n - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
  // clang-format on
}

// The key of a final letter shared by CSI and SS3 sequences, 0 when none.
uint8_t LetterScanCode(uint8_t finalByte) {
  // clang-format off
  switch (finalByte) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': case 'Q': case 'R': case 'S': return kScanF1 + (finalByte - 'P');
    default: return 0;
  }
  // clang-format on
}

// The character that the keypad sends as "SS3 byte" in application mode
// (Enter, the digits, the operators), 0 when none; a terminal left in that
// mode must not turn keypad Enter into Alt-O.
uint8_t KeypadCharacter(uint8_t finalByte) {
  if (finalByte == 'M') return '\r';
  if (finalByte == 'X') return '=';
  if (finalByte >= 'j' && finalByte <= 'y') return "*+,-./0123456789"[finalByte - 'j'];
  return 0;
}

}  // namespace

uint8_t KeyDecoder::TakeKey() {
  uint8_t key = inputs_.front().Key;
  inputs_.pop_front();
  return key;
}

MouseEvent KeyDecoder::TakeMouseEvent() {
  MouseEvent event = inputs_.front().Mouse;
  inputs_.pop_front();
  return event;
}

void KeyDecoder::Key(uint8_t key) { inputs_.push_back({false, key, {}}); }

void KeyDecoder::Extended(uint8_t scanCode) {
  if (scanCode == 0) return;
  Key(0);
  Key(scanCode);
}

// A report of a wheel the dialog has no use for (left and right), or of
// buttons past the third, gives no event.
void KeyDecoder::Mouse(int buttons, int column, int row, bool released) {
  using Kind = MouseEvent::Kind;
  if ((buttons & kExtraButtonFlag) != 0 || column < 1 || row < 1) return;
  const int button = buttons & kButtonBits;
  Kind kind;
  if ((buttons & kWheelFlag) != 0) {
    if (button > 1 || released) return;
    kind = button == 0 ? Kind::kWheelUp : Kind::kWheelDown;
  } else if ((buttons & kMotionFlag) != 0) {
    kind = Kind::kMotion;
  } else if (released) {
    kind = Kind::kRelease;
  } else {
    kind = Kind::kPress;
  }
  const int16_t most = INT16_MAX;
  MouseEvent event{kind, uint8_t(button), int16_t(column < most ? column : most),
                   int16_t(row < most ? row : most), false};
  if (kind == Kind::kPress && button == 0) {
    // A third press is a new first one.
    event.DoubleClick = timed_ && lastPressColumn_ == event.Column && lastPressRow_ == event.Row &&
                        now_ - lastPressTime_ <= kDoubleClickMs;
    lastPressTime_ = now_;
    lastPressColumn_ = event.DoubleClick ? 0 : event.Column;
    lastPressRow_ = event.Row;
  }
  inputs_.push_back({true, 0, event});
}
void KeyDecoder::FinishCsi(uint8_t finalByte) {
  if (params_.size() > kMaxParams) return;
  int numbers[3];
  if ((finalByte == 'M' || finalByte == 'm') && ParseSgrMouse(params_, numbers)) {
    Mouse(numbers[0], numbers[1], numbers[2], finalByte == 'm');
  } else if (finalByte == 'M' && params_.empty()) {
    state_ = State::kX10Mouse;  // three bytes follow
  } else if (finalByte == '~') {
    Extended(TildeScanCode(std::atoi(params_.c_str())));
  } else if (finalByte == 'Z') {
    Extended(kScanShiftTab);
  } else {
    Extended(LetterScanCode(finalByte));
  }
}

void KeyDecoder::FinishSs3(uint8_t finalByte) {
  if (params_.size() > kMaxParams) return;
  if (uint8_t scan = LetterScanCode(finalByte)) {
    Extended(scan);
  } else if (uint8_t character = KeypadCharacter(finalByte)) {
    Key(character);
  }
}

void KeyDecoder::Idle(uint8_t byte) {
  state_ = State::kIdle;
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == 0) {
    Extended(kScanCtrlAt);  // a terminal's Ctrl-@ (Ctrl-Space)
  } else if (byte < 0x80) {
    Key(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    continuations_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    codePoint_ = byte & (0x3F >> continuations_);
    state_ = State::kUtf8;
  }
  // Any other byte is not the start of a character: dropped.
}

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kIdle:
      Idle(byte);
      return;
    case State::kEscape:
      if (byte == '[') {
        params_.clear();
        state_ = State::kCsi;
      } else if (byte == 'O') {
        params_.clear();
        state_ = State::kSs3;
      } else if (uint8_t scan = AltScanCode(byte)) {
        Extended(scan);
        state_ = State::kIdle;
      } else {
        Key(kEsc);
        Idle(byte);
      }
      return;
    case State::kCsi:
      if (byte == '[' && params_.empty()) {
        state_ = State::kLinuxFunction;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() <= kMaxParams) params_ += char(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kIdle;
        FinishCsi(byte);
      } else {
        Idle(byte);  // not a sequence after all
      }
      return;
    case State::kSs3:
      // Parameters as in "Esc O 2 P" (Shift-F1 on some terminals).
      if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() <= kMaxParams) params_ += char(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishSs3(byte);
        state_ = State::kIdle;
      } else {
        if (params_.empty()) Extended(kScanAltO);  // Esc O cut short
        Idle(byte);
      }
      return;
    case State::kLinuxFunction:  // the Linux console's F1-F5: CSI [ A to E
      if (byte >= 'A' && byte <= 'E') Extended(kScanF1 + (byte - 'A'));
      state_ = State::kIdle;
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        Idle(byte);  // a broken character is dropped
        return;
      }
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--continuations_ == 0) {
        state_ = State::kIdle;
        FinishUtf8();
      }
      return;
    case State::kX10Mouse:
      // The button, the column and the row, each plus 32.
      params_ += char(byte);
      if (params_.size() == 3) {
        state_ = State::kIdle;
        const int buttons = uint8_t(params_[0]) - 32;
        // This form says "released" as button 3, without saying which.
        const bool released = (buttons & (kButtonBits | kMotionFlag | kWheelFlag)) == kButtonBits;
        Mouse(buttons, uint8_t(params_[1]) - 32, uint8_t(params_[2]) - 32, released);
      }
      return;
  }
}

// A character code page 437 has is typed as its byte. One it lacks cannot
// be typed at all, so where it is a letter or digit plus 128 (xterm's Alt
// when it does not send Esc first: Alt-P as U+00F0) it is that Alt key;
// Alt keys whose form the code page has (Alt-O is U+00EF, the letter i
// with diaeresis) stay that character.
void KeyDecoder::FinishUtf8() {
  int cp437 = Cp437UpperByte(codePoint_);
  if (cp437 >= 0) {
    Key(uint8_t(cp437));
  } else if (codePoint_ >= 0xA0 && codePoint_ <= 0xFF) {
    Extended(AltScanCode(uint8_t(codePoint_ - 0x80)));
  }
}

void KeyDecoder::Timeout() {
  switch (state_) {
    case State::kEscape:
      Key(kEsc);
      break;
    case State::kSs3:
      if (params_.empty()) Extended(kScanAltO);
      break;
    case State::kCsi:
      if (params_.empty()) {  // Esc and [ typed quickly
        Key(kEsc);
        Key('[');
      }
      break;
    default:
      break;  // an unfinished sequence gives no key
  }
  state_ = State::kIdle;
}
