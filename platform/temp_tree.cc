/*
 * Makes a uniquely named directory for a test and deletes it with all its contents when the object
 * goes. Paths given to File and Dir are taken relative to it.
 */
#include "platform/temp_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

TempTree::TempTree() {
  // mkdtemp writes the final name over the X's, so the string must be modifiable.
  std::string pattern = (std::filesystem::temp_directory_path() / "disk-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = std::filesystem::canonical(pattern).string();
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Directories made unreadable by a test must become listable again.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A directory is entered only at the next increment, after its rights are restored. Links are
    // skipped, as changing one would change its target, perhaps outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::At(const std::string& relative) const { return root_ + "/" + relative; }

std::string TempTree::File(const std::string& relative, const std::string& contents) {
  std::string path = At(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the contents are written out
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::string TempTree::Dir(const std::string& relative) {
  std::string path = At(relative);
  std::filesystem::create_directories(path);
  return path;
}
