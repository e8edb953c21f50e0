// Files for the printer's unit tests: a private temporary directory, fixture
// files written byte for byte, and documents read back as lines.
#ifndef PRINTER_TEST_FILES_H_
#define PRINTER_TEST_FILES_H_

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The host path of name inside the directory.
  std::string Path(const std::string& name) const;

 private:
  std::string path_;
};

// Writes bytes to path, replacing what was there.
void WriteBytes(const std::string& path, const std::string& bytes);

// The whole content of path.
std::string ReadBytes(const std::string& path);

// The lines of a document whose every line ends in CR LF; a byte run that
// does not end so, or a bare LF inside a line, fails the current test.
std::vector<std::string> ReadCrLfLines(const std::string& path);

#endif  // PRINTER_TEST_FILES_H_
