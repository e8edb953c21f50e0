// For tests: a private temporary directory tree, removed again at the end.
#ifndef PLATFORM_TEMP_TREE_H_
#define PLATFORM_TEMP_TREE_H_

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

  // Creates a file with the given contents, or a directory (with its
  // parents); relative to the root. Returns the host path.
  std::string File(const std::string& relative, const std::string& contents = "");
  std::string Dir(const std::string& relative);

 private:
  std::string root_;
};

#endif  // PLATFORM_TEMP_TREE_H_
