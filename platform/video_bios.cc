/*
 * Reads or writes the one screen cell at the cursor, calling BeginScreenOperation before it asks
 * for the cursor position or touches the cell.
 */
#include "platform/video_bios.h"

#include "platform/console.h"
#include "platform/internal/console.h"
#include "platform/internal/screen.h"
#include "platform/screen.h"

void BiosReadCell(uint8_t& character, uint8_t& attr) {
  BeginScreenOperation();
  Cell cell = ScreenCell(WhereX(), WhereY());
  character = cell.Character;
  attr = cell.Attr;
}

void BiosWriteCell(uint8_t character, uint8_t attr) {
  BeginScreenOperation();
  SetScreenCell(WhereX(), WhereY(), Cell{character, attr});
}
