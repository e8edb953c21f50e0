/*
 * Turns an overlay's name into a function address: the first of two candidate files that exists is
 * loaded and searched, and a failure leads to a message and a runtime error.
 */
#include "platform/overlay.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/process.h"

namespace {

// The directory of the running program.
std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : program.parent_path();
}

}  // namespace

void* OverlayEntry(const std::string& name, const char* entry) {
  const std::filesystem::path directory = ProgramDirectory();
  const std::string file = name + ".so";
  std::string reason;
  for (const std::filesystem::path& path :
       {directory / file, directory / PLATFORM_OVERLAY_DIR / file}) {
    if (!std::filesystem::exists(path)) continue;
    // RTLD_NOW resolves every undefined symbol here, so a missing one gives a reason now instead
    // of stopping a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      reason = dlerror();
      // A present but unloadable file ends the search; going on to the second path could hide its
      // reason.
      break;
    }
    if (void* address = dlsym(module, entry); address != nullptr) return address;
    reason = path.string() + ": no entry " + entry;
    break;
  }
  // Still empty only when neither path exists.
  if (reason.empty())
    reason = "overlay " + file + " not found beside the program or in " +
             (directory / PLATFORM_OVERLAY_DIR).lexically_normal().string();
  std::fprintf(stderr, "%s\n", reason.c_str());
  RuntimeError(kFileNotFound, "OverlayEntry " + name);
}
