// For tests: a private temporary directory tree, removed again at the end.
#ifndef PLATFORM_TEST_TEMP_TREE_H_
#define PLATFORM_TEST_TEMP_TREE_H_

#include <ctime>
#include <string>

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's host directory (canonical, no trailing '/').
  const std::string& root() const { return root_; }
  // root() joined with a relative path.
  std::string At(const std::string& relative) const;

  // Creates a file with the given bytes (replacing one that is there), or a
  // directory, with their parents; relative to the root. Returns the host path.
  std::string File(const std::string& relative, const std::string& bytes = "");
  std::string Dir(const std::string& relative);

  // Sets the modification time of a file; throws when it cannot.
  void SetModified(const std::string& relative, std::time_t modified);

  // The bytes of a file; "<missing>" when it cannot be read.
  std::string Bytes(const std::string& relative) const;

 private:
  std::string root_;
};

// Runs check in a child process and returns what it returned (-1 when the
// child ended otherwise). When this process is root, the child first becomes
// the user nobody, so that permission bits bind it; the tree's root is then
// opened to others for the check.
int RunWithoutRoot(const TempTree& tree, int (*check)());

// A local time as the host file system stores it.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

#endif  // PLATFORM_TEST_TEMP_TREE_H_
