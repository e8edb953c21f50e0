#include "printer/mail_decoder.h"

#include <gmime/gmime.h>

#include <memory>
#include <string>

#include "printer/encoded_words.h"
#include "printer/mail_text.h"
#include "printer/transfer_encoding.h"

namespace printer {
namespace {

// GMime's global state (charset tables, type registry), set up once for the
// process at the first message.
void InitGMime() {
  static const bool initialised = [] {
    g_mime_init();
    return true;
  }();
  (void)initialised;
}

struct Unref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, Unref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using OwnedText = std::unique_ptr<char, GFree>;

// Parts nested deeper than this are named, not opened: GMime's parser has
// its own limit, the walk here keeps its stack small under any input.
constexpr int kMaxDepth = 32;

constexpr std::string_view kBlanks = " \t";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

std::string_view TrimLeft(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(kBlanks);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// One header field: its first line and its continuation lines.
using Field = std::vector<std::string_view>;

struct HeaderBlock {
  std::vector<Field> Fields;
  bool Ended = false;     // an empty line ended it
  std::string_view Body;  // what follows that empty line
};

// The lines of raw up to the first empty line, grouped into fields: a line
// that begins with a blank or a tab continues the field before it.
HeaderBlock ReadHeaderBlock(std::string_view raw) {
  HeaderBlock block;
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t end = pos;
    while (end < raw.size() && raw[end] != '\r' && raw[end] != '\n') ++end;
    const std::string_view line = raw.substr(pos, end - pos);
    pos = std::min(raw.size(), end + (raw.substr(end, 2) == "\r\n" ? 2 : 1));
    if (line.empty()) {
      block.Ended = true;
      block.Body = raw.substr(pos);
      break;
    }
    if (!block.Fields.empty() && (line[0] == ' ' || line[0] == '\t')) {
      block.Fields.back().push_back(line);
    } else {
      block.Fields.push_back({line});
    }
  }
  return block;
}

// The value of the first field named name (with its colon, any case) as
// the header lookup gives it: the first line's rest trimmed, each
// continuation line trimmed on the left and joined by a blank; decoded.
std::string FieldValue(const HeaderBlock& block, std::string_view name) {
  for (const Field& field : block.Fields) {
    if (!StartsWithNoCase(field[0], name)) continue;
    std::string value(TrimLeft(TrimRight(field[0]).substr(name.size())));
    for (size_t i = 1; i < field.size(); ++i) {
      value += ' ';
      value += TrimLeft(field[i]);
    }
    return MadeSafe(DecodeEncodedWords(value));
  }
  return "";
}

void AddLine(std::string text, bool inHeaderBlock, std::vector<DisplayLine>& lines) {
  lines.push_back({std::move(text), inHeaderBlock});
}

void AddText(std::string_view utf8, std::vector<DisplayLine>& lines) {
  for (std::string_view line : SplitLines(utf8)) AddLine(MadeSafe(line), false, lines);
}

void AddHeaderLines(const HeaderBlock& block, std::vector<DisplayLine>& lines) {
  for (const Field& field : block.Fields) {
    std::string text;
    for (std::string_view line : field) {
      if (!text.empty()) text += '\n';
      text += line;
    }
    const std::string decoded = DecodeEncodedWords(text);
    for (std::string_view line : SplitLines(decoded)) {
      AddLine(MadeSafe(line), true, lines);
    }
  }
}

std::string ReadStream(GMimeStream* stream) {
  GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
  g_mime_stream_reset(stream);
  g_mime_stream_write_to_stream(stream, memory.get());
  const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

struct PartContent {
  std::string Bytes;      // decoded
  std::string NotBase64;  // base64 content from its first line that is not base64
};

PartContent ContentOf(GMimePart* part) {
  PartContent content;
  GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
  if (!wrapper) return content;
  switch (g_mime_data_wrapper_get_encoding(wrapper)) {
    case GMIME_CONTENT_ENCODING_BASE64: {
      const std::string encoded = ReadStream(g_mime_data_wrapper_get_stream(wrapper));
      Base64Decoded decoded = DecodeBase64(encoded);
      content.Bytes = std::move(decoded.Bytes);
      content.NotBase64 = decoded.NotBase64;
      break;
    }
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
      content.Bytes = DecodeQuotedPrintable(ReadStream(g_mime_data_wrapper_get_stream(wrapper)));
      break;
    default: {  // identity, or uuencode, which GMime decodes
      GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
      g_mime_data_wrapper_write_to_stream(wrapper, memory.get());
      content.Bytes = ReadStream(memory.get());
      break;
    }
  }
  return content;
}

std::string MimeType(GMimeObject* object) {
  OwnedText type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
  return MadeSafe(type ? type.get() : "");
}

// A Content-Type field that GMime could not read (it then assumes
// application/octet-stream): such a part is read as text, as a message
// without the field would be.
bool HasUnreadableType(GMimeObject* object) {
  const char* field = g_mime_object_get_header(object, "Content-Type");
  return field &&
         g_mime_content_type_is_type(g_mime_object_get_content_type(object), "application",
                                     "octet-stream") &&
         !StartsWithNoCase(TrimLeft(field), "application/octet-stream");
}

void AddPart(GMimePart* part, std::vector<DisplayLine>& lines) {
  GMimeObject* object = GMIME_OBJECT(part);
  const bool text =
      g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", "plain") ||
      HasUnreadableType(object);
  const PartContent content = ContentOf(part);
  const char* fileName = g_mime_part_get_filename(part);
  if (!text || fileName) {
    std::string line = "[Part: " + MimeType(object);
    if (fileName) line += ", \"" + MadeSafe(fileName) + "\"";
    line += ", " + std::to_string(content.Bytes.size()) + " bytes]";
    AddLine(std::move(line), false, lines);
  }
  if (!text) return;
  const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
  AddText(CharsetToUtf8(content.Bytes, charset ? charset : ""), lines);
  if (!content.NotBase64.empty()) {
    AddLine("[Not base64 from here on; shown as it stands]", false, lines);
    AddText(UndeclaredToUtf8(content.NotBase64), lines);
  }
}

void AddObject(GMimeObject* object, int depth, std::vector<DisplayLine>& lines);

void AddMultipart(GMimeMultipart* multipart, int depth, std::vector<DisplayLine>& lines) {
  GMimeObject* object = GMIME_OBJECT(multipart);
  const int count = g_mime_multipart_get_count(multipart);
  if (count == 0) {
    // No boundary was found: the whole body is in the prologue.
    const char* prologue = g_mime_multipart_get_prologue(multipart);
    const char* epilogue = g_mime_multipart_get_epilogue(multipart);
    const std::string rest = std::string(prologue ? prologue : "") + (epilogue ? epilogue : "");
    if (rest.empty()) return;
    AddLine("[No parts found in this " + MimeType(object) + "; shown as it stands]", false, lines);
    AddText(UndeclaredToUtf8(rest), lines);
    return;
  }
  if (g_mime_content_type_is_type(g_mime_object_get_content_type(object), "multipart",
                                  "alternative")) {
    for (int i = 0; i < count; ++i) {
      GMimeObject* alternative = g_mime_multipart_get_part(multipart, i);
      if (GMIME_IS_PART(alternative) &&
          g_mime_content_type_is_type(g_mime_object_get_content_type(alternative), "text",
                                      "plain")) {
        AddObject(alternative, depth + 1, lines);
        return;
      }
    }
  }
  for (int i = 0; i < count; ++i)
    AddObject(g_mime_multipart_get_part(multipart, i), depth + 1, lines);
}

// An attached message: set apart by an empty line, then its header block,
// the empty line that ends it, and its body.
void AddMessage(GMimeMessage* message, int depth, std::vector<DisplayLine>& lines) {
  if (!lines.empty() && !lines.back().Text.empty()) AddLine("", false, lines);
  OwnedText headers(g_mime_object_get_headers(GMIME_OBJECT(message), nullptr));
  AddHeaderLines(ReadHeaderBlock(headers ? headers.get() : ""), lines);
  AddLine("", false, lines);
  GMimeObject* body = g_mime_message_get_mime_part(message);
  if (body) AddObject(body, depth + 1, lines);
}

void AddObject(GMimeObject* object, int depth, std::vector<DisplayLine>& lines) {
  if (depth > kMaxDepth) {
    AddLine("[Part: " + MimeType(object) + ", nested too deep; not shown]", false, lines);
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (message) AddMessage(message, depth, lines);
  } else if (GMIME_IS_MULTIPART(object)) {
    AddMultipart(GMIME_MULTIPART(object), depth, lines);
  } else if (GMIME_IS_PART(object)) {
    AddPart(GMIME_PART(object), lines);
  }
}

}  // namespace

DecodedMessage DecodeMessage(std::string_view rawMessage) {
  InitGMime();
  DecodedMessage decoded;
  const HeaderBlock block = ReadHeaderBlock(rawMessage);
  decoded.From = FieldValue(block, "from:");
  decoded.Date = FieldValue(block, "date:");
  decoded.Subject = FieldValue(block, "subject:");
  AddHeaderLines(block, decoded.Lines);
  if (!block.Ended) return decoded;
  AddLine("", false, decoded.Lines);

  // GMime reads the body's structure from the Content- fields alone: the
  // header block was read above, by the rule the pages use.
  std::string mime;
  for (const Field& field : block.Fields) {
    if (!StartsWithNoCase(field[0], "content-")) continue;
    for (std::string_view line : field) {
      mime += line;
      mime += '\n';
    }
  }
  mime += '\n';
  mime += block.Body;
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(mime.data(), mime.size()));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  GMimeObject* body = message ? g_mime_message_get_mime_part(message.get()) : nullptr;
  if (body) {
    AddObject(body, 0, decoded.Lines);
  } else {
    AddText(UndeclaredToUtf8(block.Body), decoded.Lines);
  }
  return decoded;
}

}  // namespace printer
