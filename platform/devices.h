// The DOS devices: NUL, CON, PRN and LPT1..LPT3 (see text_file.h), each
// named in any case, with or without a trailing colon. Each device is one
// file (null_device.cc, console_device.cc, printer_device.cc) that defines
// its DeviceKind; a new device is such a file and a row of the table in
// devices.cc.
#ifndef PLATFORM_DEVICES_H_
#define PLATFORM_DEVICES_H_

#include <sys/types.h>

#include <memory>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/stream.h"
#include "strutil/short_str.h"

struct DeviceKind {
  // Its names in upper case; unused ones empty.
  std::string_view Names[4];
  // Open the device: set stream and return 0, or return a DOS error number.
  DosError (*OpenForWriting)(std::unique_ptr<Stream>& stream);
  DosError (*OpenForReading)(std::unique_ptr<Stream>& stream);
  // The identity of the host file that reading the device reads; null for
  // a device whose reads read no host file.
  bool (*ReadIdentity)(dev_t& device, ino_t& inode);
};

// The device that name names, or null for the name of a file.
const DeviceKind* DeviceNamed(ShortStr<> name);

#endif  // PLATFORM_DEVICES_H_
