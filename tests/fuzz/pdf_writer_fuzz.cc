// The PDF document of any message: the cross-reference stream finds every
// object where it stands (at its offset, or in its object stream), every
// stream is as long as its /Length says and inflates, and the text the pages draw (read back
// through the fonts' ToUnicode maps, or a replacement glyph's ActualText) is the decoded message's
// text, piece for piece within the line limit, blanks aside.
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "printer/display_text.h"
#include "printer/mail_decoder.h"
#include "printer/pdf_document.h"
#include "printer/printer_settings.h"
#include "strutil/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Drops spaces and tabs and nothing else. Both sides of the final comparison pass through it, so
// only the remaining characters must agree, in the same order.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

// UTF-16BE in hex (as a text string or a ToUnicode target) as UTF-8.
std::string FromUtf16Hex(std::string_view hex) {
  std::string out;
  std::vector<unsigned> units;
  // Four hex digits make one UTF-16 unit; a tail of fewer than four digits is ignored.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    units.push_back(unsigned(std::stoul(std::string(hex.substr(i, 4)), nullptr, 16)));
  }
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A surrogate pair becomes one character, and the increment of i uses up its second half: D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Parsing stops at the first character that is not a digit, so callers may pass the whole rest of
// the text after a key. Without digits the result is 0. The copy supplies the terminating NUL that
// a string_view lacks.
uint64_t Number(std::string_view text) {
  return std::strtoull(std::string(text).c_str(), nullptr, 10);
}

// A document read through its cross-reference stream: objects at offsets
// of the file, and objects in object streams.
class Document {
 public:
  // Reads from the end of the file: startxref leads to the cross-reference stream, whose entries
  // then fill offsets_ and inStreams_. Each step fails the property at once if it does not hold,
  // so a constructed Document has a complete table.
  explicit Document(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.compare(0, 9, "%PDF-1.7\n") != 0) {
      PropertyFailed("the header", Shown(bytes_.substr(0, 20)));
    }
    // The last occurrence counts, as the same bytes may also stand inside earlier data.
    const size_t start = bytes_.rfind("startxref\n");
    if (start == std::string::npos || bytes_.substr(bytes_.size() - 6) != "%%EOF\n") {
      PropertyFailed("the end",
                     Shown(bytes_.substr(bytes_.size() > 200 ? bytes_.size() - 200 : 0)));
    }
    const size_t xref = Number(std::string_view(bytes_).substr(start + 10));
    const int xrefNumber = int(Number(std::string_view(bytes_).substr(xref)));
    // Object and Stream look objects up in offsets_, which is still empty here, so the
    // cross-reference stream is entered by hand before it can be read.
    At(xrefNumber, xref);
    trailer_ = Object(xrefNumber);
    // The field widths 1, 5 and 2 make the entries of 8 bytes that the loop below takes apart.
    if (trailer_.find("/Type /XRef") == std::string::npos ||
        trailer_.find("/W [1 5 2]") == std::string::npos) {
      PropertyFailed("a cross-reference stream", trailer_);
    }
    const std::string entries = Stream(xrefNumber);
    const size_t size = Number(trailer_.substr(trailer_.find("/Size ") + 6));
    if (entries.size() != 8 * size) PropertyFailed("an entry for every object", trailer_);
    for (size_t number = 0; number < size; ++number) {
      const auto byte = [&](size_t i) { return uint64_t(uint8_t(entries[8 * number + i])); };
      uint64_t place = 0;
      // The fields are big-endian: the bytes 0 0 0 1 2C give the place 300.
      for (size_t i = 1; i <= 5; ++i) place = place << 8 | byte(i);
      const uint32_t index = uint32_t(byte(6) << 8 | byte(7));
      // In an entry of type 1 the place is an offset in the file, which At checks. In type 2 it is
      // the number of an object stream, and the last two bytes are the index in it. Other types
      // are accepted for object 0 alone.
      if (byte(0) == 1) {
        At(int(number), place);
      } else if (byte(0) == 2) {
        inStreams_[int(number)] = {int(place), index};
      } else if (number != 0) {
        PropertyFailed("no free object but 0", std::to_string(number));
      }
    }
  }

  const std::string& Trailer() const { return trailer_; }

  // The text of an object: the dictionary of a stream object, the whole of
  // an object in an object stream.
  std::string Object(int number) const {
    // An object in an object stream is cut out of the inflated data. The containing stream must
    // itself stand at an offset, since Stream fails for a number that offsets_ lacks.
    if (const auto in = inStreams_.find(number); in != inStreams_.end()) {
      const std::string dictionary = Object(in->second.first);
      const std::string data = Stream(in->second.first);
      const size_t first = Number(dictionary.substr(dictionary.find("/First ") + 7));
      const size_t count = Number(dictionary.substr(dictionary.find("/N ") + 3));
      // The data before /First holds /N pairs of object number and offset, the offsets counted
      // from /First.
      std::istringstream index(data.substr(0, first));
      std::vector<std::pair<int, size_t>> pairs(count);
      for (auto& [object, offset] : pairs) index >> object >> offset;
      const uint32_t i = in->second.second;
      // The bound is tested first, so that pairs is not read past its end.
      if (i >= count || pairs[i].first != number) {
        PropertyFailed("an object in its object stream where the table says",
                       std::to_string(number));
      }
      const size_t begin = first + pairs[i].second;
      // An object reaches to the start of the next, the last one to the end of the data, and one
      // separator byte is taken off each. With /First 10 and offsets 0 and 25, the first object is
      // the 24 bytes from 10 to 33.
      const size_t end = i + 1 < count ? first + pairs[i + 1].second : data.size();
      return data.substr(begin, end - begin - 1);
    }
    const auto it = offsets_.find(number);
    if (it == offsets_.end()) {
      PropertyFailed("a reference to an object that exists", std::to_string(number));
    }
    // The text of an object at an offset is a single line. Stream counts on this when it computes
    // where the data begins from the dictionary's length.
    return bytes_.substr(it->second, bytes_.find('\n', it->second) - it->second);
  }

  // The inflated data of a stream object.
  std::string Stream(int number) const {
    const std::string dictionary = Object(number);
    const size_t lengthAt = dictionary.find("/Length ");
    // An object inside an object stream has no offset and so cannot be a stream; testing this here
    // also keeps the lookup with at() below from throwing.
    if (lengthAt == std::string::npos || offsets_.count(number) == 0) {
      PropertyFailed("a stream with a length", dictionary);
    }
    const size_t length = Number(dictionary.substr(lengthAt + 8));
    // Past the dictionary come its newline (1 byte) and the keyword line (7 bytes).
    const size_t data = offsets_.at(number) + dictionary.size() + 1 + 7;  // "stream\n"
    // The keywords must enclose exactly /Length bytes, so a length that is off by one fails here,
    // before inflating.
    if (bytes_.compare(data - 7, 7, "stream\n") != 0 ||
        bytes_.compare(data + length, 11, "\nendstream\n") != 0) {
      PropertyFailed("a stream as long as its /Length", dictionary);
    }
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    // The inflated size is not known beforehand, so the buffer doubles until the data fits: a
    // /Length of 100 tries 1424 bytes, then 2848. Any other result than too little space ends the
    // loop.
    for (size_t room = 4 * length + 1024;; room *= 2) {
      std::string out(room, '\0');
      size_t size = 0;
      const auto result = libdeflate_zlib_decompress(inflater.get(), bytes_.data() + data, length,
                                                     out.data(), room, &size);
      if (result == LIBDEFLATE_SUCCESS) return out.substr(0, size);
      if (result != LIBDEFLATE_INSUFFICIENT_SPACE) PropertyFailed("a stream that inflates");
    }
  }

 private:
  // Object number stands at offset at: its text starts after "N 0 obj".
  void At(int number, uint64_t at) {
    const std::string head = std::to_string(number) + " 0 obj\n";
    if (bytes_.compare(at, head.size(), head) != 0) {
      PropertyFailed("an object where the table says", head + " at " + std::to_string(at));
    }
    // What is kept is the place after the head, where the object's text begins: "12 0 obj\n" at
    // 300 is stored as 309.
    offsets_[number] = at + head.size();
  }

  // The whole file; the values in offsets_ index into it.
  std::string bytes_;
  std::string trailer_;
  std::map<int, size_t> offsets_;                      // where each object's text starts
  std::map<int, std::pair<int, uint32_t>> inStreams_;  // object stream and index
};

// Gives the object number of the reference that follows key: "/Root 5 0 R" with the key "/Root "
// gives 5. The keys carry their trailing blank so that a longer name with the same start is not
// taken.
int ReferenceAfter(std::string_view text, std::string_view key) {
  const size_t at = text.find(key);
  if (at == std::string_view::npos) PropertyFailed("a key that is there", std::string(key));
  return std::atoi(std::string(text.substr(at + key.size())).c_str());
}

// Each code page's map from codes to text.
using TextMap = std::map<unsigned char, std::string>;

// Collects the entries of every bfchar block, one per line: "<41> <0041>" maps code 0x41 to "A".
// The end is found once for each block, and the outer search goes on from there. A code that comes
// twice keeps its last text.
TextMap ReadTextMap(const std::string& cmap) {
  TextMap map;
  for (size_t at = cmap.find("beginbfchar\n"); at != std::string::npos;
       at = cmap.find("beginbfchar\n", at)) {
    at += 12;
    for (size_t end = cmap.find("endbfchar", at); at < end; at = cmap.find('\n', at) + 1) {
      const size_t close = cmap.find('>', at);
      const unsigned code = unsigned(std::stoul(cmap.substr(at + 1, close - at - 1), nullptr, 16));
      const size_t open = cmap.find('<', close);
      map[uint8_t(code)] = FromUtf16Hex(cmap.substr(open + 1, cmap.find('>', open) - open - 1));
    }
  }
  return map;
}

// The text a page's content draws on its body lines (not at the heading
// and footing positions, y 750 and 50).
std::string DrawnText(const std::string& content, std::map<std::string, TextMap>& fonts) {
  // FEFF is the byte order mark of a UTF-16BE text string; with it in the key, only the text's own
  // units are left to decode.
  constexpr std::string_view kSpan = "/Span <</ActualText <FEFF";
  std::string drawn;
  // The font starts out unset for each page, so a page must select one before it draws and cannot
  // rely on the page before.
  const TextMap* font = nullptr;
  bool inBody = false;
  bool inSpan = false;
  for (size_t at = 0; at < content.size();) {
    const char c = content[at];
    if (c == '(') {
      ++at;
      for (; content[at] != ')'; ++at) {
        unsigned char code = uint8_t(content[at]);
        // A backslash makes the next byte part of the string, so an escaped parenthesis does not
        // end it. Only 'r' then stands for another code, the carriage return.
        if (code == '\\') {
          code = uint8_t(content[++at]);
          if (code == 'r') code = '\r';
        }
        if (font == nullptr) PropertyFailed("a font before the text");
        const auto text = font->find(code);
        if (text == font->end()) PropertyFailed("text for every code drawn", std::to_string(code));
        // Codes in headings, footings and spans must have a text too, but only body text outside a
        // span is collected.
        if (inBody && !inSpan) drawn += text->second;
      }
      ++at;
    } else if (content.compare(at, 2, "/F") == 0) {
      const size_t end = content.find(' ', at);
      const std::string name = content.substr(at + 1, end - at - 1);
      if (fonts.count(name) == 0) PropertyFailed("a font of the resources", name);
      font = &fonts[name];
      at = end;
    } else if (content.compare(at, kSpan.size(), kSpan) == 0) {
      const size_t end = content.find('>', at + kSpan.size());
      // The replacement text is added when the span opens; the glyphs up to EMC are then left out,
      // or the character would count twice.
      if (inBody) drawn += FromUtf16Hex(content.substr(at + kSpan.size(), end - at - kSpan.size()));
      inSpan = true;
      at = end;
    } else if (content.compare(at, 3, "EMC") == 0) {
      inSpan = false;
      at += 3;
    } else if (content.compare(at, 8, "1 0 0 1 ") == 0) {
      const size_t end = content.find(" Tm", at);
      const std::string position = content.substr(at + 8, end - at - 8);
      // In "1 0 0 1 72 700 Tm" the position is "72 700" and y is 700, a body line.
      const int y = std::atoi(position.substr(position.find(' ') + 1).c_str());
      inBody = y != 750 && y != 50;
      at = end + 3;
    } else {
      ++at;
    }
  }
  return drawn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  // First byte: the piece limit (0 none), the rest the message.
  const std::string_view message(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteHostFile(DriveDTree().At("msg.txt"), message);
  // The limit is 0 to 15: a first byte of 0x23 gives 3, and 0x10 gives 0, no limit. It is a global
  // setting, so each run sets it anew.
  PrinterSettings.MaxLines = data[0] % 16;
  // Fixes the date by the usual convention for reproducible output, so that a run does not depend
  // on the clock.
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  {
    TextFile output;
    if (TextRewrite(output, "D:\\OUT.PDF") != 0) PropertyFailed("opening the output");
    const std::unique_ptr<DocumentFormat> format = MakePdfFormat();
    format->Begin(output);
    format->AddMessage(output, "D:\\MSG.TXT");
    format->End(output);
    // The output is closed before its bytes are read back below.
    TextClose(output);
  }
  const Document document(DriveDTree().Bytes("OUT.PDF"));

  // The trailer's root, its pages, their fonts and contents.
  const std::string catalog = document.Object(ReferenceAfter(document.Trailer(), "/Root "));
  const std::string pages = document.Object(ReferenceAfter(catalog, "/Pages "));
  std::map<std::string, TextMap> fonts;
  std::string drawn;
  bool fontsRead = false;
  // Each step lands on the next reference's number or on the closing bracket, which requires a
  // blank after every reference, the last included.
  for (size_t at = pages.find("/Kids [") + 7; pages[at] != ']'; at = pages.find(" 0 R ", at) + 5) {
    const std::string page = document.Object(std::atoi(std::string(pages.substr(at)).c_str()));
    // The resources hang on the page tree's root and serve every page, so one reading is enough.
    if (!fontsRead) {
      const std::string resources = document.Object(ReferenceAfter(pages, "/Resources "));
      for (size_t f = resources.find("/F"); f != std::string_view::npos;
           f = resources.find("/F", f + 1)) {
        // The key /Font begins like a font's name and is passed over.
        if (resources.compare(f, 5, "/Font") == 0) continue;
        const std::string name(resources.substr(f + 1, resources.find(' ', f) - f - 1));
        const std::string font = document.Object(ReferenceAfter(resources.substr(f), " "));
        fonts[name] = ReadTextMap(document.Stream(ReferenceAfter(font, "/ToUnicode ")));
      }
      fontsRead = true;
    }
    drawn += DrawnText(document.Stream(ReferenceAfter(page, "/Contents ")), fonts);
  }

  std::string expected;
  int pieces = 0;
  for (const DisplayLine& line : DecodeMessage(message).Lines) {
    for (std::string_view piece : PiecesOf(line.Text)) {
      // This leaves only the inner loop, but pieces stays at the limit, so each later line stops
      // at its first piece as well.
      if (PrinterSettings.MaxLines != 0 && pieces >= PrinterSettings.MaxLines) break;
      ++pieces;
      expected += piece;
    }
  }
  if (WithoutBlanks(drawn) != WithoutBlanks(expected)) {
    PropertyFailed("the message's text drawn", Shown(drawn) + " !=\n" + Shown(expected));
  }
  return 0;
}
