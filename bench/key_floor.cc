// The floor for a key of a full-screen program: a curses screen that is
// drawn anew on every key, every row changed (as a page of a list moves),
// and nothing else. Enter or q ends it.
//
//   key_floor
#include <curses.h>

namespace {

void Draw(int presses) {
  for (int row = 0; row < LINES; ++row) {
    mvprintw(row, 0, "row %7d of the screen after %d keys", row + presses * LINES, presses);
    clrtoeol();
  }
  refresh();
}

}  // namespace

int main() {
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  int presses = 0;
  Draw(presses);
  for (int key = getch(); key != '\n' && key != '\r' && key != 'q' && key != ERR; key = getch()) {
    Draw(++presses);
  }
  endwin();
  return 0;
}
