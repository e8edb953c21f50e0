/*
 * Finds a device by comparing the name, in upper case and without one trailing colon, with each
 * table entry's names.
 */
#include "platform/devices.h"

#include <iterator>

#include "strutil/string_routines.h"

// Defined each in its own file.
extern const DeviceKind kNullDevice;
extern const DeviceKind kConsoleDevice;
extern const DeviceKind kPrinterDevice;

namespace {

const DeviceKind* const kDevices[] = {&kNullDevice, &kConsoleDevice, &kPrinterDevice};

}  // namespace

const DeviceKind* DeviceNamed(ShortStr<> name) {
  ShortStr<> upper = UpperCase(name);
  if (!upper.empty() && upper.back() == ':') upper.Truncate(upper.size() - 1);
  for (const DeviceKind* device : kDevices) {
    for (std::string_view deviceName : device->Names) {
      // Unused name slots are empty, and would otherwise match an empty name or a lone ":".
      if (!deviceName.empty() && upper.view() == deviceName) return device;
    }
  }
  return nullptr;
}
