#include "printer/mail_decoder.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <memory>
#include <string>

#include "printer/encoded_words.h"
#include "printer/mail_text.h"
#include "printer/transfer_encoding.h"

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
  void operator()(gpointer object) const { g_object_unref(object); }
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
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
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
    const std::string_view line = NextLine(raw, pos);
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

// The lines of utf8, made safe.
void AddText(std::string_view utf8, std::vector<DisplayLine>& lines) {
  for (size_t pos = 0; pos < utf8.size();) AddLine(MadeSafe(NextLine(utf8, pos)), false, lines);
}

// Text of no declared charset, converted only where it is not UTF-8 (most
// mail is, and is taken as it stands).
void AddUndeclaredText(std::string_view bytes, std::vector<DisplayLine>& lines) {
  if (IsValidUtf8(bytes)) {
    AddText(bytes, lines);
  } else {
    AddText(UndeclaredToUtf8(bytes), lines);
  }
}

void AddHeaderLines(const HeaderBlock& block, std::vector<DisplayLine>& lines) {
  for (const Field& field : block.Fields) {
    bool encoded = false;
    for (std::string_view line : field) encoded = encoded || line.find("=?") != line.npos;
    if (!encoded) {  // most fields: the lines as they are
      for (std::string_view line : field) AddLine(MadeSafe(UndeclaredToUtf8(line)), true, lines);
      continue;
    }
    std::string text;
    for (std::string_view line : field) {
      if (!text.empty()) text += '\n';
      text += line;
    }
    const std::string decoded = DecodeEncodedWords(text);
    for (size_t pos = 0; pos < decoded.size();) {
      AddLine(MadeSafe(NextLine(decoded, pos)), true, lines);
    }
  }
}

std::string ReadStream(GMimeStream* stream) {
  std::string bytes;
  if (const gint64 length = g_mime_stream_length(stream); length > 0) bytes.reserve(length);
  char buffer[16384];
  g_mime_stream_reset(stream);
  for (ssize_t got; (got = g_mime_stream_read(stream, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, size_t(got));
  }
  return bytes;
}

std::string MimeType(GMimeContentType* type) {
  OwnedText mimeType(g_mime_content_type_get_mime_type(type));
  return MadeSafe(mimeType ? mimeType.get() : "");
}

// Whether the Content-Type field value is one GMime could not read (it then
// assumes application/octet-stream): such a part is read as text, as a
// message without the field would be.
bool IsUnreadableType(GMimeContentType* type, std::string_view value) {
  return g_mime_content_type_is_type(type, "application", "octet-stream") &&
         !StartsWithNoCase(TrimLeft(value), "application/octet-stream");
}

// What decides how a leaf part shows.
struct LeafFields {
  GMimeContentType* Type;
  bool UnreadableType;
  const char* FileName;  // null for none
};

// A leaf part whose content decodes to bytes; notBase64 is base64 content
// that did not decode.
void AddLeaf(const LeafFields& fields, std::string_view bytes, std::string_view notBase64,
             std::vector<DisplayLine>& lines) {
  const bool text =
      g_mime_content_type_is_type(fields.Type, "text", "plain") || fields.UnreadableType;
  if (!text || fields.FileName) {
    std::string line = "[Part: " + MimeType(fields.Type);
    if (fields.FileName) line += ", \"" + MadeSafe(fields.FileName) + "\"";
    line += ", " + std::to_string(bytes.size()) + " bytes]";
    AddLine(std::move(line), false, lines);
  }
  if (!text) return;
  const char* charset = g_mime_content_type_get_parameter(fields.Type, "charset");
  const std::string utf8 = CharsetToUtf8(bytes, charset ? charset : "");
  // A byte order mark says how the text is written; it is no character of it.
  std::string_view shown = utf8;
  if (shown.starts_with("\xEF\xBB\xBF")) shown.remove_prefix(3);
  AddText(shown, lines);
  if (!notBase64.empty()) {
    AddLine("[Not base64 from here on; shown as it stands]", false, lines);
    AddUndeclaredText(notBase64, lines);
  }
}

// The encodings decoded here rather than by GMime (see transfer_encoding.h
// for why); GMime decodes the rest (uuencode).
bool IsDecodedHere(GMimeContentEncoding encoding) {
  switch (encoding) {
    case GMIME_CONTENT_ENCODING_DEFAULT:
    case GMIME_CONTENT_ENCODING_7BIT:
    case GMIME_CONTENT_ENCODING_8BIT:
    case GMIME_CONTENT_ENCODING_BINARY:
    case GMIME_CONTENT_ENCODING_BASE64:
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
      return true;
    default:
      return false;
  }
}

void AddEncodedLeaf(const LeafFields& fields, GMimeContentEncoding encoding,
                    std::string_view encoded, std::vector<DisplayLine>& lines) {
  if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
    const Base64Decoded decoded = DecodeBase64(encoded);
    AddLeaf(fields, decoded.Bytes, decoded.NotBase64, lines);
  } else if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) {
    AddLeaf(fields, DecodeQuotedPrintable(encoded), {}, lines);
  } else {
    AddLeaf(fields, encoded, {}, lines);
  }
}

void AddPart(GMimePart* part, std::vector<DisplayLine>& lines) {
  GMimeObject* object = GMIME_OBJECT(part);
  GMimeContentType* type = g_mime_object_get_content_type(object);
  const char* typeField = g_mime_object_get_header(object, "Content-Type");
  const LeafFields fields{type, typeField && IsUnreadableType(type, typeField),
                          g_mime_part_get_filename(part)};
  GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
  if (!wrapper) {
    AddLeaf(fields, "", {}, lines);
  } else if (const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
             IsDecodedHere(encoding)) {
    AddEncodedLeaf(fields, encoding, ReadStream(g_mime_data_wrapper_get_stream(wrapper)), lines);
  } else {
    GObjectPtr<GMimeStream> decoded(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, decoded.get());
    AddLeaf(fields, ReadStream(decoded.get()), {}, lines);
  }
}

// The value of the first field named name (without the colon, any case),
// its lines joined; empty if there is none, and found says so.
std::string FieldText(const HeaderBlock& block, std::string_view name, bool& found) {
  for (const Field& field : block.Fields) {
    const size_t colon = field[0].find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view fieldName = TrimRight(field[0].substr(0, colon));
    if (!EqualNoCase(fieldName, name)) continue;
    std::string value(field[0].substr(colon + 1));
    for (size_t i = 1; i < field.size(); ++i) {
      value += ' ';
      value += field[i];
    }
    found = true;
    return value;
  }
  found = false;
  return "";
}

// The body of a message that is one leaf part, read from the header fields
// without GMime's parser (most mail, and much faster); false when the body
// needs the parser (multipart, message, uuencode).
bool AddSinglePart(const HeaderBlock& block, std::vector<DisplayLine>& lines) {
  bool hasType;
  const std::string typeText = FieldText(block, "content-type", hasType);
  GObjectPtr<GMimeContentType> type(
      g_mime_content_type_parse(nullptr, hasType ? typeText.c_str() : "text/plain"));
  if (!type || g_mime_content_type_is_type(type.get(), "multipart", "*") ||
      g_mime_content_type_is_type(type.get(), "message", "*")) {
    return false;
  }
  bool hasEncoding;
  const std::string encodingText = FieldText(block, "content-transfer-encoding", hasEncoding);
  const GMimeContentEncoding encoding =
      hasEncoding ? g_mime_content_encoding_from_string(std::string(TrimLeft(encodingText)).c_str())
                  : GMIME_CONTENT_ENCODING_DEFAULT;
  if (!IsDecodedHere(encoding)) return false;
  bool hasDisposition;
  const std::string dispositionText = FieldText(block, "content-disposition", hasDisposition);
  GObjectPtr<GMimeContentDisposition> disposition(
      hasDisposition ? g_mime_content_disposition_parse(nullptr, dispositionText.c_str())
                     : nullptr);
  const char* fileName =
      disposition ? g_mime_content_disposition_get_parameter(disposition.get(), "filename")
                  : nullptr;
  if (!fileName) fileName = g_mime_content_type_get_parameter(type.get(), "name");
  const LeafFields fields{type.get(), hasType && IsUnreadableType(type.get(), typeText), fileName};
  AddEncodedLeaf(fields, encoding, block.Body, lines);
  return true;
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
    AddLine("[No parts found in this " + MimeType(g_mime_object_get_content_type(object)) +
                "; shown as it stands]",
            false, lines);
    AddUndeclaredText(rest, lines);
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
    AddLine("[Part: " + MimeType(g_mime_object_get_content_type(object)) +
                ", nested too deep; not shown]",
            false, lines);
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
  bool isMime = false;
  for (const Field& field : block.Fields) isMime = isMime || StartsWithNoCase(field[0], "content-");
  if (!isMime) {  // text/plain of no declared charset
    AddUndeclaredText(block.Body, decoded.Lines);
    return decoded;
  }
  if (AddSinglePart(block, decoded.Lines)) return decoded;
  // The parser's input, built once in the array the stream then owns.
  GByteArray* input =
      g_byte_array_sized_new(guint(std::min<size_t>(block.Body.size() + 4096, G_MAXUINT)));
  const auto append = [input](std::string_view bytes) {
    g_byte_array_append(input, reinterpret_cast<const guint8*>(bytes.data()), guint(bytes.size()));
  };
  for (const Field& field : block.Fields) {
    if (!StartsWithNoCase(field[0], "content-")) continue;
    for (std::string_view line : field) {
      append(line);
      append("\n");
    }
  }
  append("\n");
  append(block.Body);
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(input));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  GMimeObject* body = message ? g_mime_message_get_mime_part(message.get()) : nullptr;
  if (body) {
    AddObject(body, 0, decoded.Lines);
  } else {
    AddUndeclaredText(block.Body, decoded.Lines);
  }
  return decoded;
}
