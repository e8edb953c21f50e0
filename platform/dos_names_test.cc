#include "platform/dos_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_temp_tree.h"
#include "strutil/string_routines.h"

namespace {

std::string DosNameFor(const std::vector<NamedEntry>& names, const std::string& host) {
  for (const NamedEntry& n : names) {
    if (n.HostName == host) return n.DosName.str();
  }
  return "(missing)";
}

TEST(DosNamesTest, ValidNamesAreShownInUpperCase) {
  std::vector<NamedEntry> names =
      DosNamesOf({"readme.txt", "Makefile", "A", "x.c", "12345678.abc", "ok_{1}~!.$%&", "e-mail"});
  for (const char* pair :
       {"readme.txt=README.TXT", "Makefile=MAKEFILE", "A=A", "x.c=X.C", "12345678.abc=12345678.ABC",
        "ok_{1}~!.$%&=OK_{1}~!.$%&", "e-mail=E-MAIL"}) {
    std::string text = pair;
    size_t eq = text.find('=');
    EXPECT_EQ(DosNameFor(names, text.substr(0, eq)), text.substr(eq + 1)) << text;
  }
}

// The text is built a word at a time: the base ends at its first blank or
// NUL wherever that falls, the dot and the extension go in at any place,
// and a row's lower-case name (LowerCase of the text) lowers A-Z only.
TEST(DosNamesTest, AFormsTextAndItsRowNameFromTheWholeWords) {
  struct Case {
    const char* Chars;  // the 11 characters of the form
    const char* Text;
    const char* Row;
  };
  // clang-format off
  const Case cases[] = {
      {"README     ", "README",       "readme"},
      {"AUTOEXECBAT", "AUTOEXEC.BAT", "autoexec.bat"},
      {"X       C  ", "X.C",          "x.c"},
      {"X          ", "X",            "x"},
      {"12345678   ", "12345678",     "12345678"},
      {"0       001", "0.001",        "0.001"},
      {"SOMELO~1TXT", "SOMELO~1.TXT", "somelo~1.txt"},
      {"@[^_`   {} ", "@[^_`.{}",     "@[^_`.{}"},
      {"AZ@[    Z_ ", "AZ@[.Z_",      "az@[.z_"},
      {"ABCDEFGHI J", "ABCDEFGH.I",   "abcdefgh.i"},
      {"\xc1\xe9Z     \xc9  ", "\xc1\xe9Z.\xc9", "\xc1\xe9z.\xc9"},
      {"A\0\0\0\0\0\0\0\0\0\0", "A", "a"},
      {"\0\0\0\0\0\0\0\0\0\0\0", "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    DosForm form;
    std::memcpy(form.Chars, c.Chars, 11);
    // A longer text there before leaves nothing behind.
    ShortStr<12> text = "QQQQQQQQQQQQ";
    form.PutText(text);
    EXPECT_EQ(text, c.Text) << c.Text;
    EXPECT_EQ(form.Text(), c.Text) << c.Text;
    EXPECT_EQ(LowerCase(text), c.Row) << c.Text;
  }
}

TEST(DosNamesTest, OtherNamesGetAliases) {
  std::vector<NamedEntry> names =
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
  std::vector<NamedEntry> names = DosNamesOf({"readme", "README", "ReadMe", "other"});
  EXPECT_EQ(DosNameFor(names, "README"), "README~1");
  EXPECT_EQ(DosNameFor(names, "ReadMe"), "README~2");
  EXPECT_EQ(DosNameFor(names, "readme"), "README~3");
  EXPECT_EQ(DosNameFor(names, "other"), "OTHER");
}

TEST(DosNamesTest, AliasesAvoidRealNamesAndEachOther) {
  // The host names LONGFI~1.TXT and longfi~1.txt clash, so both get
  // aliases, and no alias may equal either of them but for case; nor
  // LONGFI~5.TXT, which is a valid name of its own (in lower case).
  std::vector<NamedEntry> names = DosNamesOf({"longfilename.txt", "LONGFI~1.TXT", "longfi~5.txt",
                                              "longfi~1.txt", "longfilename2.txt", "AB~1"});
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
  std::vector<NamedEntry> names = DosNamesOf(hosts);
  std::set<std::string> seen;
  for (const NamedEntry& n : names) {
    EXPECT_LE(n.DosName.size(), 12);
    EXPECT_TRUE(seen.insert(n.DosName.str()).second) << n.DosName.str();
  }
  // In byte order photograph0, photograph1, photograph10, ...
  EXPECT_EQ(names[0].DosName, "PHOTOG~1.JPE");
  EXPECT_EQ(names[8].DosName, "PHOTOG~9.JPE");
  EXPECT_EQ(names[9].DosName, "PHOTO~10.JPE");
  EXPECT_EQ(names[98].DosName, "PHOTO~99.JPE");
  EXPECT_EQ(names[99].DosName, "PHOT~100.JPE");
  EXPECT_EQ(names[1199].DosName, "PHO~1200.JPE");
}

TEST(DosNamesTest, ResultIsInByteOrderAndTheSameWhateverTheInputOrder) {
  std::vector<NamedEntry> a =
      DosNamesOf({"zeta-long-name", "Alpha", "beta-long-name", "\xe4x", "_u"});
  std::vector<NamedEntry> b =
      DosNamesOf({"\xe4x", "beta-long-name", "_u", "zeta-long-name", "Alpha"});
  ASSERT_EQ(a.size(), 5u);
  std::vector<std::string> order;
  for (size_t i = 0; i < a.size(); ++i) {
    order.push_back(a[i].HostName);
    EXPECT_EQ(a[i].HostName, b[i].HostName);
    EXPECT_EQ(a[i].DosName, b[i].DosName);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"Alpha", "_u", "beta-long-name", "zeta-long-name", "\xe4x"}));
}

TEST(DosNamesTest, DirectoryNamesReadsAHostDirectory) {
  TempTree tree;
  tree.File("Some Long Name.txt");
  tree.File("short.c");
  tree.Dir("sub");
  int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  DirectoryNames names;
  ASSERT_TRUE(names.Read(fd));
  close(fd);
  ASSERT_EQ(names.size(), 3u);
  names.Sort();
  DosForm forms[3];
  names.Name(forms);
  EXPECT_EQ(names.HostNameAt(0), std::string("Some Long Name.txt"));
  EXPECT_EQ(forms[0].Text(), "SOMELO~1.TXT");
  EXPECT_EQ(names.HostNameAt(1), std::string("short.c"));
  EXPECT_EQ(forms[1].Text(), "SHORT.C");
  EXPECT_EQ(names.HostNameAt(2), std::string("sub"));
  EXPECT_EQ(forms[2].Text(), "SUB");
  EXPECT_EQ(names.Find("short.c"), 1u);
  EXPECT_EQ(names.Find("short"), 3u);
  DirectoryNames unreadable;
  EXPECT_FALSE(unreadable.Read(-1));
}

// A large directory's names are looked at batch by batch while they are
// read (put in ranges by splitters from the first batch, each with its
// first bytes past what its range shares), then sorted from those keys: in
// byte order, as the places alone (Place) and with the names (Sort), also
// where a batch was not looked at and the sort finds the order itself.
TEST(DosNamesTest, NamesSortedFromTheLooksTakenAsTheyAreRead) {
  TempTree tree;
  std::vector<std::string> hosts;
  for (int i = 0; i < 20000; ++i) {
    // Runs that share long beginnings, and names that differ early.
    hosts.push_back(i % 3 ? "photo " + std::to_string(i * 7919 % 20000) : std::to_string(i) + "x");
  }
  for (int i = 0; i < 18000; ++i) {
    // Names that share more than a key holds past any range's splitters,
    // over more than one block of the names' memory; names equal but for
    // case; names that end where others go on.
    std::string common = std::string(200, 'q') + std::to_string(i % 40);
    hosts.push_back(common + std::string(20, 'r') + std::to_string(i));
    if (i >= 3000) continue;
    hosts.push_back(i % 2 ? "Case" + std::to_string(i) : "case" + std::to_string(i - 1));
    hosts.push_back("end" + std::string(i % 12, 'e'));
  }
  std::set<std::string> unique(hosts.begin(), hosts.end());
  for (const std::string& host : unique) tree.File(host);
  std::vector<std::string> expected(unique.begin(), unique.end());
  for (bool lookAtAll : {true, false}) {
    for (bool placesAlone : {true, false}) {
      int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
      ASSERT_GE(fd, 0);
      DirectoryNames names;
      std::vector<std::string> read;
      size_t looked = 0;
      ASSERT_TRUE(
          names.Read(fd, [&](std::vector<const char*> batch, DirectoryNames::BatchLook* look) {
            read.insert(read.end(), batch.begin(), batch.end());
            if (!look || (!lookAtAll && batch.size() < DirectoryNames::kReadBatch)) return;
            looked += batch.size();
            // In pieces of uneven sizes, one name among them, from other threads.
            std::thread other([&] { names.LookAtBatch(look, batch, 0, 1); });
            other.join();
            for (size_t begin = 1; begin < batch.size(); begin += 1 + begin % 97) {
              names.LookAtBatch(look, batch, begin, std::min(batch.size(), begin + 1 + begin % 97));
            }
          }));
      close(fd);
      EXPECT_EQ(looked, lookAtAll ? expected.size() : expected.size() / 4096 * 4096);
      std::vector<uint32_t> placeOf(read.size());
      if (placesAlone) {
        names.Place(placeOf.data());
      } else {
        names.Sort(placeOf.data());
        std::vector<std::string> sorted;
        for (size_t i = 0; i < names.size(); ++i) sorted.push_back(names.HostNameAt(i));
        ASSERT_EQ(sorted, expected);
      }
      std::vector<std::string> placed(read.size());
      for (size_t at = 0; at < read.size(); ++at) placed.at(placeOf[at]) = read[at];
      ASSERT_EQ(placed, expected) << lookAtAll << placesAlone;
    }
  }
}

// An empty directory, and one a name past whole batches, are placed too.
TEST(DosNamesTest, SmallAndEmptyDirectoriesArePlaced) {
  for (size_t count : {size_t{0}, size_t{1}, DirectoryNames::kReadBatch + 1}) {
    TempTree tree;
    std::vector<std::string> expected;
    for (size_t i = 0; i < count; ++i) expected.push_back("n" + std::to_string(i * 7 % 10007));
    for (const std::string& name : expected) tree.File(name);
    std::sort(expected.begin(), expected.end());
    int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    DirectoryNames names;
    std::vector<std::string> read;
    ASSERT_TRUE(
        names.Read(fd, [&](std::vector<const char*> batch, DirectoryNames::BatchLook* look) {
          read.insert(read.end(), batch.begin(), batch.end());
          if (look) names.LookAtBatch(look, batch, 0, batch.size());
        }));
    close(fd);
    ASSERT_EQ(names.size(), count);
    std::vector<uint32_t> placeOf(count);
    names.Place(placeOf.data());
    std::vector<std::string> placed(count);
    for (size_t at = 0; at < count; ++at) placed.at(placeOf[at]) = read[at];
    EXPECT_EQ(placed, expected) << count;
  }
}

// The naming as the rules above state it, with plain strings and searches:
// in byte order, a valid 8.3 name without a clash is its own upper case;
// any other name takes the first alias, by digit count and then by number,
// that neither a host name (but for case) nor an earlier alias holds.
std::vector<NamedEntry> ReferenceNaming(std::vector<std::string> hosts) {
  std::sort(hosts.begin(), hosts.end());
  auto inSet = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string("!#$%&'()-@^_`{}~").find(c) != std::string::npos;
  };
  auto upper = [](std::string text) {
    for (char& c : text) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    return text;
  };
  auto shaped = [&](const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
           (dot == std::string::npos || !ext.empty()) &&
           std::all_of(base.begin(), base.end(), inSet) &&
           std::all_of(ext.begin(), ext.end(), inSet);
  };
  auto cleaned = [&](const std::string& part, size_t max) {
    std::string out;
    for (char c : part) {
      if (c != ' ' && c != '.' && out.size() < max)
        out += inSet(c) ? upper(std::string(1, c))[0] : '_';
    }
    return out;
  };
  std::map<std::string, int> count;
  for (const std::string& host : hosts) {
    if (shaped(host)) ++count[upper(host)];
  }
  std::set<std::string> given;
  std::vector<NamedEntry> names;
  for (const std::string& host : hosts) {
    if (shaped(host) && count[upper(host)] == 1) {
      names.push_back({host, upper(host)});
      continue;
    }
    std::string stripped = host.substr(std::min(host.find_first_not_of('.'), host.size()));
    size_t dot = stripped.rfind('.');
    std::string base = cleaned(stripped.substr(0, dot), 6);
    std::string ext = dot == std::string::npos ? "" : cleaned(stripped.substr(dot + 1), 3);
    std::string alias;
    for (int digits = 1, low = 1; digits <= 7 && alias.empty(); ++digits, low *= 10) {
      for (int n = low; n < low * 10 && alias.empty(); ++n) {
        std::string candidate = base.substr(0, 7 - digits) + "~" + std::to_string(n);
        if (!ext.empty()) candidate += "." + ext;
        if (!count.count(candidate) && given.insert(candidate).second) alias = candidate;
      }
    }
    names.push_back({host, alias});
  }
  return names;
}

TEST(DosNamesTest, NamingAgreesWithTheRulesOnATrickyDirectory) {
  std::set<std::string> hosts = {"readme",
                                 "README",
                                 "ReadMe",
                                 "LONGFI~1.TXT",
                                 "longfi~1.txt",
                                 "longfi~5.txt",
                                 ".profile",
                                 "...",
                                 " ",
                                 "a.b.",
                                 ".txt",
                                 "x~1",
                                 "X~2",
                                 "~",
                                 "~1",
                                 "caf\xc3\xa9.txt",
                                 "two.dots.tar.gz",
                                 "with blank.doc",
                                 "OK.TXT",
                                 "ok.txt2",
                                 "abcdefgh.ijk",
                                 "ABCDEFGHI"};
  // Enough names of one base to go through four digit counts, and two bases
  // that share their first five characters, and so their counters from the
  // second digit count on.
  for (int i = 0; i < 1200; ++i) hosts.insert("photograph " + std::to_string(i) + ".jpeg");
  for (int i = 0; i < 15; ++i) {
    hosts.insert("abcdefXX" + std::to_string(i) + ".c");
    hosts.insert("abcdegYY" + std::to_string(i) + ".c");
  }
  // Random names over an alphabet of clashes: case, dots, blanks, tildes,
  // digits and bytes outside the DOS set.
  std::mt19937 random(7);
  const std::string alphabet = "aAbB~1. _z\xc3";
  for (int i = 0; i < 600; ++i) {
    std::string name;
    for (int length = 1 + random() % 12; length > 0; --length)
      name += alphabet[random() % alphabet.size()];
    if (name != "." && name != "..") hosts.insert(name);
  }
  std::vector<std::string> list(hosts.rbegin(), hosts.rend());
  std::vector<NamedEntry> expected = ReferenceNaming(list);
  std::vector<NamedEntry> names = DosNamesOf(list);
  ASSERT_EQ(names.size(), expected.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].HostName, expected[i].HostName) << i;
    EXPECT_EQ(names[i].DosName, expected[i].DosName) << names[i].HostName;
  }
}

TEST(DosNamesTest, ByteOrderHoldsBeyondALongSharedPrefix) {
  // Names that differ only after a shared stretch longer than the sort
  // keys, some of them beginnings of others; in groups of stems that agree
  // on their first 8 and 16 bytes, beside names of their own.
  std::vector<std::string> hosts = {"a", "a shared", "a shared beginning", "zz"};
  for (const char* stem :
       {"a shared beginning of many names ", "a shared beginning, and others ", "a shared end"}) {
    for (const char* tail : {"b", "", "ab", "a", "abcdefghij", "abcdefghi", "abcdefghik",
                             "abcdefgh2a", "abcdefgh1b", "\xff", "B"}) {
      hosts.push_back(stem + std::string(tail));
    }
  }
  std::vector<std::string> sorted = hosts;
  std::sort(sorted.begin(), sorted.end());
  std::vector<NamedEntry> names = DosNamesOf(hosts);
  std::vector<NamedEntry> expected = ReferenceNaming(hosts);
  ASSERT_EQ(names.size(), sorted.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].HostName, sorted[i]);
    EXPECT_EQ(names[i].DosName, expected[i].DosName) << sorted[i];
  }
}

TEST(DosNamesTest, ALargeDirectoryIsSortedAndNamedAsASmallOneIs) {
  // Enough names for the sort to split them into name ranges and for the
  // naming to look at them in pieces, side by side on several threads:
  // random names over an alphabet of clashes, many sharing beginnings,
  // added in no order.
  std::mt19937 random(13);
  const std::string alphabet = "aAbB~1. _z\xc3-";
  std::set<std::string> unique;
  while (unique.size() < 40000) {
    std::string name;
    for (int length = 1 + random() % 16; length > 0; --length)
      name += alphabet[random() % alphabet.size()];
    if (name != "." && name != "..") unique.insert(name);
  }
  std::vector<std::string> hosts(unique.begin(), unique.end());
  std::shuffle(hosts.begin(), hosts.end(), random);
  DirectoryNames names;
  for (const std::string& host : hosts) names.Add(host);
  std::vector<uint32_t> placeOf(hosts.size());
  names.Sort(placeOf.data());
  std::vector<size_t> added(hosts.size());
  for (size_t at = 0; at < hosts.size(); ++at) added[placeOf[at]] = at;
  std::vector<DosForm> forms(names.size());
  names.Name(forms.data());
  std::vector<NamedEntry> expected = ReferenceNaming(hosts);
  ASSERT_EQ(names.size(), expected.size());
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(names.HostNameAt(i), expected[i].HostName) << i;
    ASSERT_EQ(hosts[added[i]], expected[i].HostName) << i;
    ASSERT_EQ(forms[i].Text(), expected[i].DosName) << expected[i].HostName;
  }
  // Named in the order added, with every name handed on once.
  std::vector<DosForm> formsInAddedOrder(names.size());
  std::vector<std::string> handedOn(hosts.size());
  names.NameInAddedOrder(formsInAddedOrder.data(), placeOf.data(),
                         [&](size_t at, const char* hostName) { handedOn[at] = hostName; });
  EXPECT_EQ(names.size(), 0u);
  EXPECT_EQ(handedOn, hosts);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(formsInAddedOrder[i].Text(), expected[i].DosName) << expected[i].HostName;
  }
}

// Names enough for many blocks of the names' memory, with names longer than
// a block's part among them (given pages of their own): named in the order
// added, as each part's memory is given back, they are named as by Name.
TEST(DosNamesTest, NamingInTheOrderAddedNamesAsNameDoes) {
  std::mt19937 random(7);
  std::vector<std::string> hosts;
  for (int i = 0; i < 60000; ++i) {
    hosts.push_back(std::to_string(random() % 100000) + std::string(90, 'a' + i % 26) +
                    std::to_string(i) + (i % 3 ? ".txt" : ""));
    if (i % 20000 == 7) hosts.push_back(std::string(300000 + i, 'l') + ".log");
  }
  hosts.push_back("A.TXT");
  hosts.push_back("a.txt");
  DirectoryNames byName, inAddedOrder;
  for (const std::string& host : hosts) {
    byName.Add(host);
    inAddedOrder.Add(host);
  }
  byName.Sort();
  std::vector<DosForm> expected(byName.size());
  byName.Name(expected.data());
  std::vector<uint32_t> placeOf(hosts.size());
  inAddedOrder.Sort(placeOf.data());
  std::vector<DosForm> forms(hosts.size());
  std::vector<std::string> handedOn(hosts.size());
  inAddedOrder.NameInAddedOrder(forms.data(), placeOf.data(),
                                [&](size_t at, const char* hostName) { handedOn[at] = hostName; });
  EXPECT_EQ(handedOn, hosts);
  for (size_t at = 0; at < hosts.size(); ++at) {
    ASSERT_EQ(byName.HostNameAt(placeOf[at]), hosts[at]);
    ASSERT_EQ(forms[placeOf[at]], expected[placeOf[at]]) << at;
  }
}

// Enough names to alias for the numbering to run side by side, in groups
// of one first character and extension: each name's alias is the one it
// gets among the names of its first character alone (with the 8.3 names
// that take an alias's place). Groups whose names go through four digit
// counts, two bases that share their counters from the second on, names
// without a base, and names that collide but for case.
TEST(DosNamesTest, AliasesNumberedSideBySideAreThoseNumberedInOneRow) {
  const std::vector<std::string> taken = {"PHOTOG~5.JPE", "b~1234.jpg", "ABCDE~12.C", "~3.TXT"};
  std::map<char, std::vector<std::string>> byFirst;
  for (char first = 'a'; first <= 'z'; ++first) {
    for (int i = 0; i < 2600; ++i) {
      byFirst[first].push_back(first + std::string(" photo ") + std::to_string(i) + ".jpg");
    }
  }
  for (int i = 0; i < 1500; ++i) {
    byFirst['a'].push_back("abcdefXX" + std::to_string(i) + ".c");
    byFirst['a'].push_back("abcdegYY" + std::to_string(i) + ".c");
  }
  byFirst['z'].insert(byFirst['z'].end(), {"ZEBRA.TXT", "zebra.txt"});
  for (int blanks = 1; blanks <= 40; ++blanks) {
    byFirst[' '].push_back(std::string(blanks, ' ') + ".txt");
  }
  std::vector<std::string> all = taken;
  for (const auto& [first, hosts] : byFirst) all.insert(all.end(), hosts.begin(), hosts.end());
  std::map<std::string, ShortStr<12>> together;
  for (const NamedEntry& entry : DosNamesOf(all)) together[entry.HostName] = entry.DosName;
  for (auto [first, hosts] : byFirst) {
    size_t own = hosts.size();
    hosts.insert(hosts.end(), taken.begin(), taken.end());
    std::vector<NamedEntry> alone = DosNamesOf(hosts);
    ASSERT_EQ(alone.size(), own + taken.size());
    for (const NamedEntry& entry : alone) {
      ASSERT_EQ(together[entry.HostName], entry.DosName) << entry.HostName;
    }
  }
}

// Large groups of one base each, numbered in pieces side by side: the j-th
// name of a group takes the j-th alias of its base that no 8.3 name of the
// directory holds, through the digit counts, as numbered in a row; beside
// a small group numbered whole.
TEST(DosNamesTest, AGroupNumberedInPiecesIsNumberedAsInARow) {
  struct Group {
    std::string Format;  // of the host names, with the name's number
    int Names;
    std::string Base, Ext;  // of the aliases
  };
  // clang-format off
  const std::vector<Group> groups = {
      {"photograph %05d.jpg",    40000, "PHOTOG", "JPG"},
      {"meeting notes %05d.txt", 30000, "MEETIN", "TXT"},
      {"zebra photo %02d.png",   20,    "ZEBRAP", "PNG"},
  };
  // clang-format on
  const std::vector<std::string> taken = {
      "PHOTOG~5.JPG", "photo~42.jpg", "PHOT~123.JPG", "PHO~4567.JPG", "PH~12345.JPG",
      "PHOTOG~0.JPG", "PHOT~012.JPG", "PHOTO~7.JPG",  "MEETIN~1.TXT", "MEET~100.TXT",
      "ME~10000.TXT", "MEETI~99.TX",  "ZEBRAP~2.PNG"};
  std::vector<std::string> hosts = taken;
  std::map<std::string, std::string> expected;
  std::set<std::string> takenUpper;
  for (const std::string& name : taken) {
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    takenUpper.insert(upper);
    expected[name] = upper;
  }
  for (const Group& group : groups) {
    std::vector<std::string> aliases;
    for (int digits = 1, low = 1; digits <= 7 && int(aliases.size()) < group.Names;
         ++digits, low *= 10) {
      for (int n = low; n < low * 10 && int(aliases.size()) < group.Names; ++n) {
        std::string alias =
            group.Base.substr(0, 7 - digits) + "~" + std::to_string(n) + "." + group.Ext;
        if (!takenUpper.count(alias)) aliases.push_back(alias);
      }
    }
    for (int i = 0; i < group.Names; ++i) {
      char host[64];
      std::snprintf(host, sizeof host, group.Format.c_str(), i);
      hosts.push_back(host);
      expected[host] = aliases[i];
    }
  }
  std::shuffle(hosts.begin(), hosts.end(), std::mt19937(5));
  for (const NamedEntry& entry : DosNamesOf(hosts)) {
    ASSERT_EQ(entry.DosName.str(), expected[entry.HostName]) << entry.HostName;
  }
}

TEST(DosNamesTest, MatchesPatternTheDosWay) {
  struct Case {
    const char* Name;
    const char* Pattern;
    bool Matches;
  };
  const Case cases[] = {
      {"README.TXT", "*.*", true},
      {"README", "*.*", true},
      {"README.TXT", "*.txt", true},
      {"README.DOC", "*.TXT", false},
      {"readme.txt", "README.TXT", true},
      {"README", "*", true},
      {"README.TXT", "*", false},
      {"A.TXT", "?.TXT", true},
      {"AB.TXT", "?.TXT", false},
      {"A.TXT", "A?.TXT", true},
      {"AB.TXT", "A?.TXT", true},
      {"ABC.TXT", "A?C.TXT", true},
      {"AC.TXT", "A?C.TXT", false},
      {"A.TX", "A.TX?", true},
      {"A.T", "A.???", true},
      {"A", "A.???", true},
      {"A.TXT", "A.", false},
      {"A", "A.", true},
      {"ABCDEFGH.TXT", "ABC*XYZ.TXT", true},
      {"ABCDEFGH.TXT", "ABCDEFGHIJ.TXT", true},
      {"ABCDEFGH.TXT", "abcdefghij*.t*", true},
      {".", "*.*", true},
      {"..", "*.*", true},
      {".", "*.TXT", false},
      {"README.TXT", "", false},
      {"R.TXT", "*.TXT.OLD", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " " << c.Pattern;
  }
}

}  // namespace
