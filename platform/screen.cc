/*
 * Keeps the one screen of the process and whether it is in use. The first UseScreen has the active
 * machine show it and registers PresentScreen for slow work; later calls do nothing until
 * ResetScreen, which also blanks the cells.
 */
#include "platform/screen.h"

#include <algorithm>
#include <array>

#include "platform/internal/screen.h"
#include "platform/internal/slow_work.h"
#include "platform/machine.h"

namespace {

constexpr Cell kBlank = {' ', 7};

using Rows = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

Rows BlankRows() {
  Rows rows;
  for (auto& row : rows) row.fill(kBlank);
  return rows;
}

Rows ScreenCells = BlankRows();
bool InUse = false;

}  // namespace

// Column must be 1 to 80 and row 1 to 25; neither is checked.
Cell ScreenCell(int column, int row) { return ScreenCells[row - 1][column - 1]; }

std::string ScreenRowText(int row) {
  std::string text;
  for (const Cell& cell : ScreenCells[row - 1]) text += char(cell.Character);
  return text;
}

void UseScreen() {
  if (InUse) return;
  InUse = true;
  ActiveMachine().ShowScreen();
  // From now on the user sees the screen: slow disk work shows it first.
  OnSlowWork(PresentScreen);
}

bool ScreenInUse() { return InUse; }

void RequireWholeScreen() { ActiveMachine().RequireWholeScreen(); }

void SetScreenCell(int column, int row, Cell cell) { ScreenCells[row - 1][column - 1] = cell; }

void ScrollScreenUp(uint8_t attr) {
  // The ranges overlap, which is fine for a move towards the front.
  std::move(ScreenCells.begin() + 1, ScreenCells.end(), ScreenCells.begin());
  ScreenCells.back().fill(Cell{' ', attr});
}

void ResetScreen() {
  ScreenCells = BlankRows();
  InUse = false;
}
