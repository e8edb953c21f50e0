// The key decoder on any bytes a terminal may send (with a pause, a
// timeout, wherever the byte 0xFF stands while a sequence is pending):
// every key is a character or 0 and a scan code of a known key; a plain
// character typed while nothing is pending comes through as itself; a
// complete CSI or SS3 sequence (or mouse report) gives at most one key and
// leaves nothing pending; a mouse event names a cell; after the end of the
// input nothing is pending.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/mouse.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Scan codes of the keys the decoder knows: Ctrl-@, Shift-Tab, the Alt
// letters by keyboard row, F1-F10, the cursor block, the Alt digits,
// F11 and F12.
const std::set<int>& KnownScanCodes() {
  static const std::set<int> codes = [] {
    std::set<int> s = {3, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134};
    for (int c = 16; c <= 25; ++c) s.insert(c);
    for (int c = 30; c <= 38; ++c) s.insert(c);
    for (int c = 44; c <= 50; ++c) s.insert(c);
    for (int c = 59; c <= 68; ++c) s.insert(c);
    for (int c = 120; c <= 129; ++c) s.insert(c);
    return s;
  }();
  return codes;
}

// The keys; the mouse events between them are taken too.
std::vector<uint8_t> TakeAll(KeyDecoder& decoder) {
  std::vector<uint8_t> keys;
  while (decoder.HasKey() || decoder.HasMouseEvent()) {
    if (decoder.HasKey()) {
      keys.push_back(decoder.TakeKey());
    } else if (MouseEvent event = decoder.TakeMouseEvent(); event.Column < 1 || event.Row < 1) {
      PropertyFailed("a mouse event names a cell");
    }
  }
  return keys;
}

// The length of the complete CSI (Esc [) or SS3 (Esc O) sequence at the
// start of bytes: parameter bytes 0x20-0x3F, then a final byte 0x40-0x7E;
// 0 when there is none. Esc [ [ is left out: the Linux console's F1-F5
// go on after it. Esc [ M is a mouse report of three more bytes.
size_t SequenceLength(const uint8_t* bytes, size_t size) {
  if (size < 3 || bytes[0] != 27 || (bytes[1] != '[' && bytes[1] != 'O')) return 0;
  if (bytes[1] == '[' && bytes[2] == '[') return 0;
  if (bytes[1] == '[' && bytes[2] == 'M') return size >= 6 ? 6 : 0;
  for (size_t i = 2; i < size; ++i) {
    if (bytes[i] >= 0x40 && bytes[i] <= 0x7e) return i + 1;
    if (bytes[i] < 0x20 || bytes[i] > 0x3f) return 0;
  }
  return 0;
}

std::string ShownKeys(const std::vector<uint8_t>& keys) {
  return Shown(std::string(keys.begin(), keys.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::vector<uint8_t> keys;
  size_t sequenceEnd = 0;   // where a complete sequence fed from idle ends
  size_t sequenceKeys = 0;  // how many key codes there were at its start
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == 0xff && decoder.Pending()) {
      decoder.Timeout();
      if (decoder.Pending()) PropertyFailed("nothing pending after a timeout");
      std::vector<uint8_t> fresh = TakeAll(decoder);
      keys.insert(keys.end(), fresh.begin(), fresh.end());
      sequenceEnd = 0;  // cut short
    } else {
      const bool idle = !decoder.Pending();
      if (idle && sequenceEnd == 0) {
        // (A pause, 0xFF, cannot stand inside a complete sequence.)
        if (size_t length = SequenceLength(data + i, size - i)) {
          sequenceEnd = i + length;
          sequenceKeys = keys.size();
        }
      }
      decoder.Feed(byte);
      std::vector<uint8_t> fresh = TakeAll(decoder);
      if (idle && byte != 27 && byte != 0 && byte < 0x80 &&
          (fresh.size() != 1 || fresh[0] != byte)) {
        PropertyFailed("a plain character comes through as itself",
                       Shown(std::string(1, char(byte))) + " gave " + ShownKeys(fresh));
      }
      if (idle && byte == 0 && fresh != std::vector<uint8_t>{0, 3}) {
        PropertyFailed("NUL is Ctrl-@ (0, 3)", ShownKeys(fresh));
      }
      keys.insert(keys.end(), fresh.begin(), fresh.end());
      if (sequenceEnd != 0 && i + 1 == sequenceEnd) {
        std::vector<uint8_t> given(keys.begin() + sequenceKeys, keys.end());
        bool oneKey = given.empty() || (given.size() == 1 && given[0] != 0) ||
                      (given.size() == 2 && given[0] == 0);
        if (!oneKey || decoder.Pending()) {
          PropertyFailed("a complete sequence gives at most one key and leaves nothing pending",
                         ShownKeys(given));
        }
        sequenceEnd = 0;
      }
    }
  }
  decoder.Timeout();  // the end of the input
  if (decoder.Pending()) PropertyFailed("nothing pending at the end of the input");
  std::vector<uint8_t> last = TakeAll(decoder);
  keys.insert(keys.end(), last.begin(), last.end());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) continue;
    if (i + 1 == keys.size() || !KnownScanCodes().count(keys[i + 1])) {
      PropertyFailed("every extended key is a known one", ShownKeys(keys));
    }
    ++i;
  }
  return 0;
}
