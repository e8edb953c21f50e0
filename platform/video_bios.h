// The video BIOS (interrupt 10h, display page 0) for single screen cells.
#ifndef PLATFORM_VIDEO_BIOS_H_
#define PLATFORM_VIDEO_BIOS_H_

#include <cstdint>

// Function 08h: the character and attribute of the cell under the cursor.
void BiosReadCell(uint8_t& character, uint8_t& attr);

// Function 09h with count 1: writes character and attribute into the cell
// under the cursor; the cursor does not move.
void BiosWriteCell(uint8_t character, uint8_t attr);

#endif  // PLATFORM_VIDEO_BIOS_H_
