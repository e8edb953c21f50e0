// Filling the File, Path and Drive lists from the disk, and the texts the
// scans and the dialog need.
#ifndef PICKER_DIRECTORY_SCAN_H_
#define PICKER_DIRECTORY_SCAN_H_

#include <cstdint>

#include "strutil/short_str.h"

// Rebuilds FileList and PathList from CurrentDir and Pattern; PathList
// starts with ".." unless CurrentDir is a drive's root.
void ScanDirectory();

// Whether the scan of dir can name it whole: dir, a backslash unless it
// ends in one, and Pattern within a ShortStr.
bool ScanFits(ShortStr<> dir);

// Rebuilds DriveList from the drives of DriveLetters that answer a free
// space query, in letter order, each with its volume label.
void ScanDrives();

// The directory one level up: c:\a\b gives c:\a, c:\a gives c:\, c:\ itself.
ShortStr<> ParentPath(ShortStr<> path);

// "1996-02-02 09:05" from a DOS packed date-time.
ShortStr<> FormatStamp(int32_t stamp);

// n (0 to 99) as two digits.
ShortStr<> TwoDigits(int16_t n);

// A volume label as the search reports it, without its ninth character (the
// dot of the 8.3 form).
ShortStr<> VolumeLabelText(ShortStr<> label);

#endif  // PICKER_DIRECTORY_SCAN_H_
