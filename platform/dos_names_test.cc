#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/test_temp_tree.h"

namespace {

std::string DosNameFor(const std::vector<DosName>& names, const std::string& host) {
  for (const DosName& n : names) {
    if (n.hostName == host) return n.dosName.str();
  }
  return "(missing)";
}

TEST(DosNamesTest, ValidNamesAreShownInUpperCase) {
  std::vector<DosName> names = DosNamesOf(
      {"readme.txt", "Makefile", "A", "x.c", "12345678.abc", "ok_{1}~!.$%&", "e-mail"});
  for (const char* pair : {"readme.txt=README.TXT", "Makefile=MAKEFILE", "A=A", "x.c=X.C",
                           "12345678.abc=12345678.ABC", "ok_{1}~!.$%&=OK_{1}~!.$%&",
                           "e-mail=E-MAIL"}) {
    std::string text = pair;
    size_t eq = text.find('=');
    EXPECT_EQ(DosNameFor(names, text.substr(0, eq)), text.substr(eq + 1)) << text;
  }
}

TEST(DosNamesTest, OtherNamesGetAliases) {
  std::vector<DosName> names =
      DosNamesOf({"longfilename.txt", "two.dots.tar.gz", "with blank.doc", ".profile",
                  "caf\xc3\xa9.txt", "a+b=c.txt", "name.html", "trailing.", "...", "  "});
  EXPECT_EQ(DosNameFor(names, "longfilename.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(DosNameFor(names, "two.dots.tar.gz"), "TWODOT~1.GZ");
  EXPECT_EQ(DosNameFor(names, "with blank.doc"), "WITHBL~1.DOC");
  EXPECT_EQ(DosNameFor(names, ".profile"), "PROFIL~1");
  EXPECT_EQ(DosNameFor(names, "caf\xc3\xa9.txt"), "CAF__~1.TXT");
  EXPECT_EQ(DosNameFor(names, "a+b=c.txt"), "A_B_C~1.TXT");
  EXPECT_EQ(DosNameFor(names, "name.html"), "NAME~1.HTM");
  EXPECT_EQ(DosNameFor(names, "trailing."), "TRAILI~1");
  EXPECT_EQ(DosNameFor(names, "  "), "~1");
  EXPECT_EQ(DosNameFor(names, "..."), "~2");
}

TEST(DosNamesTest, NamesEqualButForCaseAllGetAliases) {
  std::vector<DosName> names = DosNamesOf({"readme", "README", "ReadMe", "other"});
  EXPECT_EQ(DosNameFor(names, "README"), "README~1");
  EXPECT_EQ(DosNameFor(names, "ReadMe"), "README~2");
  EXPECT_EQ(DosNameFor(names, "readme"), "README~3");
  EXPECT_EQ(DosNameFor(names, "other"), "OTHER");
}

TEST(DosNamesTest, AliasesAvoidRealNamesAndEachOther) {
  // The host names LONGFI~1.TXT and longfi~1.txt clash, so both get
  // aliases, and no alias may equal either of them but for case; nor
  // LONGFI~5.TXT, which is a valid name of its own (in lower case).
  std::vector<DosName> names = DosNamesOf(
      {"longfilename.txt", "LONGFI~1.TXT", "longfi~5.txt", "longfi~1.txt",
                  "longfilename2.txt", "AB~1"});
  // Byte order: LONGFI~1.TXT, longfilename.txt, longfilename2.txt,
  // longfi~1.txt, longfi~5.txt.
  EXPECT_EQ(DosNameFor(names, "LONGFI~1.TXT"), "LONGFI~2.TXT");
  EXPECT_EQ(DosNameFor(names, "longfilename.txt"), "LONGFI~3.TXT");
  EXPECT_EQ(DosNameFor(names, "longfilename2.txt"), "LONGFI~4.TXT");
  EXPECT_EQ(DosNameFor(names, "longfi~1.txt"), "LONGFI~6.TXT");
  EXPECT_EQ(DosNameFor(names, "longfi~5.txt"), "LONGFI~5.TXT");
  EXPECT_EQ(DosNameFor(names, "AB~1"), "AB~1");
}

TEST(DosNamesTest, ManyNamesOfOnePrefixStayUniqueAndShortenTheBase) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 1200; ++i) hosts.push_back("photograph" + std::to_string(i) + ".jpeg");
  std::vector<DosName> names = DosNamesOf(hosts);
  std::set<std::string> seen;
  for (const DosName& n : names) {
    EXPECT_LE(n.dosName.size(), 12);
    EXPECT_TRUE(seen.insert(n.dosName.str()).second) << n.dosName.str();
  }
  // In byte order photograph0, photograph1, photograph10, ...
  EXPECT_EQ(names[0].dosName, "PHOTOG~1.JPE");
  EXPECT_EQ(names[8].dosName, "PHOTOG~9.JPE");
  EXPECT_EQ(names[9].dosName, "PHOTO~10.JPE");
  EXPECT_EQ(names[98].dosName, "PHOTO~99.JPE");
  EXPECT_EQ(names[99].dosName, "PHOT~100.JPE");
  EXPECT_EQ(names[1199].dosName, "PHO~1200.JPE");
}

TEST(DosNamesTest, ResultIsInByteOrderAndTheSameWhateverTheInputOrder) {
  std::vector<DosName> a = DosNamesOf({"zeta-long-name", "Alpha", "beta-long-name", "\xe4x", "_u"});
  std::vector<DosName> b = DosNamesOf({"\xe4x", "beta-long-name", "_u", "zeta-long-name", "Alpha"});
  ASSERT_EQ(a.size(), 5u);
  std::vector<std::string> order;
  for (size_t i = 0; i < a.size(); ++i) {
    order.push_back(a[i].hostName);
    EXPECT_EQ(a[i].hostName, b[i].hostName);
    EXPECT_EQ(a[i].dosName, b[i].dosName);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "_u", "beta-long-name", "zeta-long-name",
                                             "\xe4x"}));
}

TEST(DosNamesTest, ReadDosNamesListsAHostDirectory) {
  TempTree tree;
  tree.File("Some Long Name.txt");
  tree.File("short.c");
  tree.Dir("sub");
  std::vector<DosName> names;
  ASSERT_TRUE(ReadDosNames(tree.root(), names));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(DosNameFor(names, "Some Long Name.txt"), "SOMELO~1.TXT");
  EXPECT_EQ(DosNameFor(names, "short.c"), "SHORT.C");
  EXPECT_EQ(DosNameFor(names, "sub"), "SUB");
  EXPECT_FALSE(ReadDosNames(tree.At("missing"), names));
}

TEST(DosNamesTest, MatchesPatternTheDosWay) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"README.TXT", "*.*", true},     {"README", "*.*", true},
      {"README.TXT", "*.txt", true},   {"README.DOC", "*.TXT", false},
      {"readme.txt", "README.TXT", true},
      {"README", "*", true},           {"README.TXT", "*", false},
      {"A.TXT", "?.TXT", true},        {"AB.TXT", "?.TXT", false},
      {"A.TXT", "A?.TXT", true},       {"AB.TXT", "A?.TXT", true},
      {"ABC.TXT", "A?C.TXT", true},    {"AC.TXT", "A?C.TXT", false},
      {"A.TX", "A.TX?", true},         {"A.T", "A.???", true},
      {"A", "A.???", true},            {"A.TXT", "A.", false},
      {"A", "A.", true},               {"ABCDEFGH.TXT", "ABC*XYZ.TXT", true},
      {"ABCDEFGH.TXT", "ABCDEFGHIJ.TXT", true},
      {"ABCDEFGH.TXT", "abcdefghij*.t*", true},
      {".", "*.*", true},              {"..", "*.*", true},
      {".", "*.TXT", false},           {"README.TXT", "", false},
      {"R.TXT", "*.TXT.OLD", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
}

}  // namespace
