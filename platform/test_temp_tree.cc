/*
 * Builds a scratch directory tree under the system's temporary directory and deletes it with the
 * object. Paths given to its methods are joined to the root made by the constructor, and parents
 * are created as needed. RunWithoutRoot runs a check on such a tree in a forked child, which
 * reports back only through its exit status.
 */
#include "platform/test_temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

TempTree::TempTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tree-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in pattern in place; canonical then resolves any symbolic link in
  // the temporary directory's own path.
  root_ = std::filesystem::canonical(pattern).string();
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Directories made unreadable by a test must become listable again.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory and permissions both follow links, so without the second test a link could
    // change the mode of a directory outside the tree. The mode is widened before increment, which
    // is what descends into the directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::At(const std::string& relative) const { return root_ + "/" + relative; }

std::string TempTree::File(const std::string& relative, const std::string& bytes) {
  std::string path = At(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TempTree::Dir(const std::string& relative) {
  std::string path = At(relative);
  std::filesystem::create_directories(path);
  return path;
}

void TempTree::SetModified(const std::string& relative, std::time_t modified) {
  // The first entry is the access time, the second the modification time; both get the same whole
  // second.
  const timespec times[2] = {{modified, 0}, {modified, 0}};
  if (utimensat(AT_FDCWD, At(relative).c_str(), times, 0) != 0) {
    throw std::system_error(errno, std::generic_category(), "utimensat " + relative);
  }
}

std::string TempTree::Bytes(const std::string& relative) const {
  std::ifstream in(At(relative), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value makes mktime work out itself whether daylight saving time applies.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

int RunWithoutRoot(const TempTree& tree, int (*check)()) {
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  // mkdtemp creates the directory with mode 0700, which would keep the child out once it is
  // another user.
  if (root) chmod(tree.root().c_str(), 0755);
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, because after setuid the child no longer has the right to change it.
    if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(125);
    // _exit skips the exit handlers and stdio buffers copied from the parent. Only the low 8 bits
    // of the result arrive: 256 would read as 0.
    _exit(check());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
