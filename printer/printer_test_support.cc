/*
 * Gives tests the printer's output as lines: BodyLines has WriteBodyLine write one piece to a
 * temporary file, then passes the file's bytes to CrLfLines, which splits them and checks the line
 * ends.
 */
#include "printer/printer_test_support.h"

#include <gtest/gtest.h>

#include "platform/test_temp_tree.h"
#include "platform/text_file.h"
#include "printer/message_pages.h"

std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    // The unended tail is reported but not returned: "a\r\nb" gives only "a".
    if (end == std::string::npos) {
      ADD_FAILURE() << "document does not end in CR LF: " << bytes.substr(start);
      break;
    }
    const std::string line = bytes.substr(start, end - start);
    // The search stops only at the pair, so a lone CR or LF is still inside line.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line end in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> BodyLines(std::string_view piece) {
  TempTree tree;
  TextFile output;
  EXPECT_EQ(TextRewrite(output, std::string_view(tree.At("out.ps"))), 0);
  WriteBodyLine(output, piece);
  // Closed first, so that the finished file is read back.
  TextClose(output);
  return CrLfLines(tree.Bytes("out.ps"));
}

std::string Repeat(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}
