// Writes a deterministic set of mail and news messages, one per file, for
// the benchmarks: header blocks as mail and news carry them, attribution
// lines, quoted runs at two depths, paragraphs wrapped at 72 columns, long
// unwrapped lines, code with brackets and backslashes, signatures, and some
// messages with CR LF line ends. Message sizes follow a log-normal spread
// (median about 2.5 KB, a long tail up to 400 KB), as a mailbox's do.
// Message k is the same in every set, so a smaller set is a prefix of a
// larger one.
//
//   message_corpus DIR bytes N      messages until N bytes are written
//   message_corpus DIR messages N   exactly N messages
//
// The files are DIR/m00001.txt, DIR/m00002.txt, ...; it prints the count
// and the total bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// splitmix64: small, fast and the same everywhere, unlike the standard
// library's distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed step, wrapping at 64 bits, and the shifts and multiplications
  // scramble a copy of it. One call uses up one step, so the number of draws made so far decides
  // what the next one gives.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must be positive: zero would divide by zero, and a negative n would become
  // a huge unsigned divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  // Scales the top 53 bits by 2^53. The added half keeps the result above 0 even when those bits
  // are all zero, so the logarithm in MakeMessage stays finite; the largest value rounds to
  // exactly 1.
  double Unit() { return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0; }
  // N is deduced from the array, so a list can grow without a count to keep in step. A new length
  // does change which item a given draw picks, and with it the generated messages.
  template <size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

// clang-format off
const char* const kWords[] = {
    "the", "of", "and", "to", "a", "in", "is", "that", "it", "for", "not", "on", "with", "as",
    "but", "be", "this", "have", "you", "are", "from", "or", "at", "by", "was", "which", "one",
    "if", "can", "all", "there", "would", "what", "about", "when", "so", "more", "some", "no",
    "will", "an", "out", "do", "only", "just", "than", "then", "also", "think", "because",
    "compiler", "program", "memory", "pointer", "buffer", "file", "directory", "printer",
    "version", "release", "kernel", "driver", "network", "server", "message", "article",
    "newsgroup", "question", "answer", "problem", "solution", "example", "function", "library",
    "system", "machine", "keyboard", "screen", "terminal", "modem", "disk", "floppy", "archive",
    "source", "patch", "bug", "feature", "manual", "documentation", "standard", "portable",
    "interrupt", "segment", "register", "assembler", "macro", "header", "declaration",
    "template", "exception", "allocation", "performance", "benchmark", "results", "measured",
    "faster", "slower", "probably", "actually", "certainly", "however", "therefore", "anyway",
    "remember", "suggest", "believe", "understand", "explain", "mentioned", "posted", "wrote",
    "reading", "installed", "configured", "compiled", "crashed", "works", "fails", "returns",
    "strange", "obvious", "simple", "complicated", "expensive", "cheap", "useful", "useless",
    "yesterday", "tomorrow", "week", "month", "year", "people", "company", "university",
    "department", "office", "meeting", "schedule", "deadline", "budget", "project", "team",
    "Linux", "DOS", "Windows", "OS/2", "Unix", "Amiga", "Macintosh", "PostScript", "TeX",
    "Emacs", "vi", "gcc", "Borland", "Turbo", "Pascal", "C++", "Perl", "Tcl", "SCSI", "IDE",
};
const char* const kFirstNames[] = {
    "Anna", "Bernd", "Carla", "David", "Elena", "Frank", "Greta", "Hans", "Ingrid", "Jan",
    "Karin", "Lars", "Maria", "Niels", "Olga", "Peter", "Ruth", "Stefan", "Tina", "Uwe",
    "Vera", "Walter", "Xavier", "Yvonne", "Zoltan", "Mark", "Linda", "Robert", "Susan", "Tom",
};
const char* const kLastNames[] = {
    "Andersen", "Becker", "Costa", "Dubois", "Eriksson", "Fischer", "Garcia", "Hoffmann",
    "Ivanov", "Jensen", "Keller", "Lindqvist", "Moreau", "Nowak", "O'Brien", "Petersen",
    "Quinn", "Rossi", "Schmidt", "Tanaka", "Underwood", "Vogel", "Weber", "Young", "Zimmermann",
};
const char* const kDomains[] = {
    "cs.example.edu", "mail.example.com", "example.org", "news.example.net", "lab.example.de",
    "physics.example.ac.uk", "dept.example.fr", "example.nl", "host.example.se",
};
const char* const kGroups[] = {
    "comp.lang.c", "comp.lang.c++", "comp.os.linux.misc", "comp.os.msdos.programmer",
    "comp.text.tex", "comp.sys.ibm.pc.hardware", "comp.unix.questions", "rec.arts.books",
    "sci.physics", "misc.jobs.offered", "alt.folklore.computers", "de.comp.os.unix",
};
const char* const kTopics[] = {
    "Printing long listings on a LaserJet", "Memory manager and EMS under DOS 6.22",
    "Why does my program crash in free()", "Looking for a PostScript previewer",
    "Benchmark results for the new compiler", "Meeting on Thursday", "Budget for next year",
    "Linker complains about missing symbols", "Archive of the FAQ", "Modem drops the line",
    "Help with a SCSI controller", "Template instantiation and long compile times",
    "Conference travel and hotel booking", "Draft of the project report",
    "Backup tapes and a broken drive", "Which editor for large files",
};
const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Each string goes out as one line, without wrapping. The doubled backslashes are C++ escapes:
// "\\n" here is a backslash and an n in the message, not a line end.
const char* const kCode[] = {
    "    if (p == NULL) { fprintf(stderr, \"out of memory\\n\"); exit(1); }",
    "    for (i = 0; i < n; i++) sum += a[i] * b[i];",
    "    printf(\"%s\\t%d\\n\", name, (int) size);",
    "C:\\DOS\\MEM.EXE /C /P > C:\\TEMP\\MEM.TXT",
    "    copy a:\\setup\\*.* c:\\tools\\ (then reboot)",
    "    s/\\(foo\\)\\(bar\\)/\\2\\1/g",
    "    template <class T> T max(T a, T b) { return (a > b) ? a : b; }",
    "    $ make CFLAGS='-O2 -g' all 2>&1 | tee build.log",
};
// clang-format on

// One message's text, its lines joined with the message's line end.
class Message {
 public:
  // Keeps a reference to the caller's generator, which must outlive the message. Draws made here
  // and by the caller come from the same sequence, so their order is part of what fixes the text.
  Message(Random& random, bool crlf) : random_(random), eol_(crlf ? "\r\n" : "\n") {}

  void Line(std::string_view text) {
    text_.append(text);
    text_.append(eol_);
  }
  // Counts line ends too, so a CR LF message reaches its target size with slightly less text.
  size_t Size() const { return text_.size(); }
  const std::string& Text() const { return text_; }

  std::string Words(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ' ';
      out += random_.Pick(kWords);
    }
    return out;
  }

  // A paragraph of about `words` words; wrapped at 72 columns behind
  // `prefix`, or (unwrapped) as one long line.
  void Paragraph(std::string_view prefix, int words, bool wrap) {
    std::string line(prefix);
    for (int i = 0; i < words; ++i) {
      std::string word = random_.Pick(kWords);
      if (random_.Chance(4)) word = "(" + word + ")";
      // The last word always gets a mark, and then the 8 percent draw is skipped; other words get
      // one only by that draw. Of the marks, about 70 in 100 are full stops.
      if (i + 1 == words || random_.Chance(8)) word += random_.Chance(70) ? "." : ",";
      // The prefix counts towards the 72 columns: a line of 66 takes a word of 5 (66 + 1 + 5 =
      // 72), while a word of 6 starts the next line. The first test keeps a line holding nothing
      // but the prefix from being written when a single word is too long.
      if (wrap && line.size() > prefix.size() && line.size() + 1 + word.size() > 72) {
        Line(line);
        line = prefix;
      }
      // The prefix brings its own trailing space, so a space is added only between words.
      if (line.size() > prefix.size()) line += ' ';
      line += word;
    }
    Line(line);
  }

 private:
  Random& random_;
  const char* eol_;
  std::string text_;
};

// Returns the full name and sets address to match it: Hans Keller gets hkeller@ and a drawn
// domain. Letters are lowered by ASCII range, so the locale has no say.
std::string Person(Random& random, std::string& address) {
  std::string first = random.Pick(kFirstNames);
  std::string last = random.Pick(kLastNames);
  address = first.substr(0, 1) + last + "@" + random.Pick(kDomains);
  for (char& c : address) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return first + " " + last;
}

// Days stop at 28 so that the date exists in every month. The zone is -200 to 200 in steps of 100,
// which %+05d pads to a sign and four digits: -100 becomes "-0100" and 0 becomes "+0000".
std::string DateText(Random& random) {
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s 1996 %02d:%02d:%02d %+05d", random.Pick(kWeekdays),
                1 + random.Below(28), random.Pick(kMonths), random.Below(24), random.Below(60),
                random.Below(60), (random.Below(5) - 2) * 100);
  return text;
}

std::string MessageId(Random& random) {
  char text[64];
  // The mask keeps the first part within eight hex digits. With the longest domain in the list, 21
  // characters, the whole id takes 37, well inside the buffer.
  std::snprintf(text, sizeof text, "<%08llx.%04x@%s>",
                static_cast<unsigned long long>(random.Next() & 0xffffffffULL), random.Below(65536),
                random.Pick(kDomains));
  return text;
}

std::string MakeMessage(uint64_t index) {
  // The generator starts afresh from the index alone, so a message does not depend on those made
  // before it. The multiplier is odd, so different indexes give different seeds. Adding, dropping
  // or moving a draw below changes the rest of the message.
  Random random(index * 0x2545f4914f6cdd1dULL + 1);
  // Log-normal target size: median e^7.8 = 2.4 KB, sigma 1.0.
  double normal =
      std::sqrt(-2.0 * std::log(random.Unit())) * std::cos(6.283185307179586 * random.Unit());
  size_t target = static_cast<size_t>(std::exp(7.8 + 1.0 * normal));
  if (target > 400000) target = 400000;
  Message message(random, random.Chance(10));

  std::string address, otherAddress;
  std::string sender = Person(random, address);
  std::string other = Person(random, otherAddress);
  std::string subject = random.Pick(kTopics);
  bool reply = random.Chance(60);
  if (reply) subject = "Re: " + subject;
  if (random.Chance(2)) subject += " -- " + message.Words(60);  // longer than one string
  std::string date = DateText(random);

  if (random.Chance(45)) {  // a news article
    message.Line("Path: news.example.net!feed.example.org!" + std::string(random.Pick(kDomains)) +
                 "!not-for-mail");
    message.Line("From: " + address + " (" + sender + ")");
    std::string groups = random.Pick(kGroups);
    if (random.Chance(30)) groups += std::string(",") + random.Pick(kGroups);
    message.Line("Newsgroups: " + groups);
    message.Line("Subject: " + subject);
    message.Line("Date: " + date);
    message.Line("Organization: " + std::string(random.Pick(kTopics)) + " Society");
    message.Line("Message-ID: " + MessageId(random));
    if (reply) {
      std::string references = "References:";
      // The count, 1 to 6, is drawn once before the loop, ahead of the ids themselves. All ids go
      // on a single line, however long it gets.
      for (int i = 0, n = 1 + random.Below(6); i < n; ++i) references += " " + MessageId(random);
      message.Line(references);
    }
    // This figure is drawn, from 10 to 209, not counted: the body does not exist yet.
    message.Line("Lines: " + std::to_string(10 + random.Below(200)));
  } else {  // a mail
    message.Line("Return-Path: <" + address + ">");
    for (int i = 0, n = 1 + random.Below(4); i < n; ++i) {
      message.Line("Received: from " + std::string(random.Pick(kDomains)) + " (" +
                   random.Pick(kDomains) + " [192.0.2." + std::to_string(random.Below(255)) +
                   "]) by mx.example.net (8.6.12/8.6.9) with ESMTP id QAA" +
                   std::to_string(10000 + random.Below(90000)) + "; " + DateText(random));
    }
    message.Line("Message-Id: " + MessageId(random));
    message.Line("Date: " + date);
    message.Line("From: " + sender + " <" + address + ">");
    message.Line("To: " + other + " <" + otherAddress + ">");
    if (random.Chance(30)) message.Line("Cc: team@" + std::string(random.Pick(kDomains)));
    message.Line("Subject: " + subject);
    message.Line("MIME-Version: 1.0");
    message.Line("Content-Type: text/plain; charset=us-ascii");
  }
  // The empty line ends the header block; everything after it is body.
  message.Line("");

  if (reply) {
    message.Line("In article " + MessageId(random) + ", " + other + " <" + otherAddress +
                 "> wrote:");
    // The older, twice-quoted text comes first, and the bare "> " line parts it from the reply
    // quoted below it.
    if (random.Chance(40)) {
      message.Paragraph("> > ", 20 + random.Below(40), true);
      message.Line("> ");
    }
    message.Paragraph("> ", 20 + random.Below(80), true);
    message.Line("");
  }
  // Room held back for the closing signature. With a target of 2,440, blocks are added while the
  // text is shorter than 2,320 bytes. The last block may overshoot, and a target smaller than the
  // headers adds no blocks, so the target is approximate.
  size_t signature = 120;
  while (message.Size() + signature < target) {
    // The limits below are cumulative: a kind of 72 falls between 70 and 80 and gives an unwrapped
    // paragraph, so that branch has a 10 percent share.
    int kind = random.Below(100);
    if (kind < 55) {
      message.Paragraph("", 15 + random.Below(90), true);
    } else if (kind < 70) {
      message.Paragraph("> ", 10 + random.Below(50), true);
    } else if (kind < 80) {  // a paragraph typed without line breaks
      message.Paragraph("", 30 + random.Below(150), false);
    } else if (kind < 90) {
      for (int i = 0, n = 2 + random.Below(8); i < n; ++i) message.Line(random.Pick(kCode));
    } else if (kind < 95) {  // a table of figures
      for (int i = 0, n = 3 + random.Below(10); i < n; ++i) {
        char row[96];
        // The longest word in the list has 13 letters, so the 14-column field keeps the figures
        // aligned.
        std::snprintf(row, sizeof row, "  %-14s %8d %8d %7.2f%%", random.Pick(kWords),
                      random.Below(100000), random.Below(100000), random.Below(10000) / 100.0);
        message.Line(row);
      }
    } else {  // a long line: a path, a URL list or a uuencoded-looking run
      std::string run;
      for (int i = 0, n = 100 + random.Below(300); i < n; ++i) {
        // Covers '!' to '~', the printable ASCII characters without the space, so the run of 100
        // to 399 characters has no blank to break at.
        run += static_cast<char>('!' + random.Below(94));
      }
      message.Line(run);
    }
    message.Line("");
  }
  // The trailing space belongs to the customary signature separator, by which mail and news
  // readers recognize it.
  message.Line("-- ");
  message.Line(sender + " <" + address + ">");
  message.Line(std::string(random.Pick(kDomains)) + "  |  " + message.Words(6));
  return message.Text();
}

}  // namespace

int main(int argc, char** argv) {
  bool byBytes = argc == 4 && std::strcmp(argv[2], "bytes") == 0;
  bool byCount = argc == 4 && std::strcmp(argv[2], "messages") == 0;
  // Text that is not a number gives 0, which the next test turns away with the usage message.
  long long limit = argc == 4 ? std::atoll(argv[3]) : 0;
  if ((!byBytes && !byCount) || limit <= 0) {
    std::fprintf(stderr, "usage: message_corpus DIR bytes N | message_corpus DIR messages N\n");
    return 2;
  }
  long long written = 0;
  long long count = 0;
  // In bytes mode the message that reaches the limit is still written whole, so the total can
  // exceed N by up to a message.
  while (byBytes ? written < limit : count < limit) {
    std::string text = MakeMessage(static_cast<uint64_t>(count + 1));
    char name[32];
    // Five digits is a minimum width: message 100000 becomes m100000.txt, which sorts before
    // m99999.txt by name.
    std::snprintf(name, sizeof name, "/m%05lld.txt", count + 1);
    std::string path = std::string(argv[1]) + name;
    // Binary mode keeps the chosen line ends as they are. DIR must already exist; files of the
    // same name are overwritten, and others from an earlier, larger set stay.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The close is checked as well because buffered bytes may reach the disk only then, so a full
    // disk can first show up there.
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
      std::perror(path.c_str());
      return 1;
    }
    written += static_cast<long long>(text.size());
    ++count;
  }
  std::printf("%lld messages, %lld bytes\n", count, written);
  return 0;
}
