// Times the directory search over one very large directory: a full listing,
// next to the host's own listing of the same directory (readdir and a stat of
// each entry), a narrow pattern, and path lookups by alias: the first, which
// names the directory, and further ones, next to a host open of the file.
//
//   dir_search_bench [entries]   (default 500000; the files are created
//                                 empty in a temporary directory)
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/host_listing.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/test_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int CountFound(ShortStr<> pathAndPattern) {
  SearchRec rec;
  int found = 0;
  for (int error = FindFirst(pathAndPattern, kAttrDirectory, rec); error == 0;
       error = FindNext(rec)) {
    ++found;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 500000;
  std::string root = (std::filesystem::temp_directory_path() / "dir-search-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  std::filesystem::create_directory(root + "/big");

  Clock::time_point start = Clock::now();
  // Names that all need aliases and share one prefix: the hardest case.
  for (int i = 0; i < entries; ++i) {
    std::string name = root + "/big/photograph " + std::to_string(i) + ".jpeg";
    int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return 1;
    close(fd);
  }
  std::printf("created %d files in %.2f s\n", entries, SecondsSince(start));

  ClearDriveMap();
  MapDrive('D', root);
  start = Clock::now();
  int hostFound = ListHostDirectory(root + "/big");
  double hostSeconds = SecondsSince(start);
  std::printf("host listing (baseline): %d entries in %.3f s\n", hostFound, hostSeconds);
  start = Clock::now();
  int found = CountFound("D:\\BIG\\*.*");
  double dosSeconds = SecondsSince(start);
  std::printf("full listing: %d entries in %.3f s, %.1f x the host listing\n", found, dosSeconds,
              dosSeconds / hostSeconds);
  start = Clock::now();
  found = CountFound("D:\\BIG\\*.TXT");
  std::printf("narrow pattern: %d entries in %.2f s\n", found, SecondsSince(start));

  // A directory's naming is kept only once the directory has not changed
  // for two seconds.
  struct stat dirInfo;
  if (stat((root + "/big").c_str(), &dirInfo) != 0) return 1;
  while (time(nullptr) <= dirInfo.st_ctime + 2) usleep(100 * 1000);
  start = Clock::now();
  std::string host;
  int error = HostPathOf("D:\\BIG\\PHO~1234.JPE", PathUse::kExisting, host);
  std::printf("first alias lookup: error %d, %s in %.3f s\n", error, host.c_str(),
              SecondsSince(start));
  constexpr int kLookups = 2000;
  start = Clock::now();
  for (int i = 0; i < kLookups; ++i) {
    ShortStr<> alias = "D:\\BIG\\PHO~" + std::to_string(1000 + i * 7 % 9000) + ".JPE";
    if (HostPathOf(alias, PathUse::kExisting, host) != 0) return 1;
  }
  double lookupSeconds = SecondsSince(start) / kLookups;
  // The baseline: opening and closing the file by its host name.
  start = Clock::now();
  for (int i = 0; i < kLookups; ++i) {
    int fd = open(host.c_str(), O_RDONLY);
    if (fd < 0) return 1;
    close(fd);
  }
  double openSeconds = SecondsSince(start) / kLookups;
  std::printf("further alias lookups: %.1f us each, %.1f x a host open (%.1f us)\n",
              lookupSeconds * 1e6, lookupSeconds / openSeconds, openSeconds * 1e6);

  std::filesystem::remove_all(root);
  return 0;
}
