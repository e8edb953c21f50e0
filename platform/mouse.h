// The mouse, as a DOS mouse driver gave it: the pointer's text cell, the
// buttons and the wheel. The terminal reports them while the screen is
// shown (xterm's mouse reports; a terminal that sends none gives no
// events, and a user who holds Shift to select text sends none either).
// Mouse events and keys come in the order they were made; a program that
// waits for a key only (ReadKey) never sees the events meanwhile.
#ifndef PLATFORM_MOUSE_H_
#define PLATFORM_MOUSE_H_

#include <cstdint>

struct MouseEvent {
  enum class Kind : uint8_t { kPress, kRelease, kMotion, kWheelUp, kWheelDown };

  Kind Action;
  uint8_t Button;  // 0 left, 1 middle, 2 right; 3 when the terminal does not say
  int16_t Column;  // the pointer's cell, 1-based as the screen's
  int16_t Row;
  // A press of the left button on the cell of the press before it, soon
  // after it.
  bool DoubleClick;
};

// Waits until a key or a mouse event can be read. The keyboard's end of
// input ends the process as a break, as ReadKey does.
void WaitForKeyOrMouse();

// True when ReadMouseEvent would return at once: a mouse event comes before
// any key that is waiting.
bool MouseEventWaiting();

// The next mouse event; only when MouseEventWaiting().
MouseEvent ReadMouseEvent();

#endif  // PLATFORM_MOUSE_H_
