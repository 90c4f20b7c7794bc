/*
 * Reads text frames from an ID3v2 tag of version 2.2, 2.3 or 2.4. MajorVersion checks the header.
 * ForEachFrame cuts the body to its declared size, undoes whole-tag unsynchronisation and steps
 * past an extended header. WalkFrames then hands each readable frame to a visitor until the
 * visitor returns false. FrameText and UserText sit on top of that walk: they ask for ids in their
 * 2.3 spelling, which kV22Ids maps to 2.2 ids. DecodeEncoded turns frame text into UTF-8 by its
 * encoding byte, and GenreText reads TCON's numeric and parenthesised forms.
 */
#include "tags/tag_id3v2.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "base/utf8.h"
#include "tags/tag_id3v1.h"
#include "tags/tag_text.h"

namespace kestrel::id3v2 {
namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr unsigned char kTagUnsynchronised = 0x80;
constexpr unsigned char kTagExtendedHeader = 0x40;
constexpr unsigned char kV22Compressed = 0x40;

unsigned char Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | Byte(bytes, at + static_cast<std::size_t>(i));
  return value;
}

// Four 7-bit bytes; nothing when a byte has its top bit set (not a syncsafe number).
std::optional<std::uint32_t> Syncsafe(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const unsigned char byte = Byte(bytes, at + i);
    if (byte & 0x80) return std::nullopt;
    // The bytes 00 00 02 01 give 2 × 128 + 1 = 257.
    value = (value << 7) | byte;
  }
  return value;
}

// Undoes unsynchronisation: every FF 00 pair stands for FF.
std::string Resynchronise(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    // Only the zero after an FF is dropped: FF 00 FF 00 becomes FF FF, while FF 00 00 becomes FF
    // 00.
    if (Byte(bytes, i) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0') ++i;
  }
  return out;
}

// The four-character ids the player asks for and their version 2.2 counterparts.
struct IdPair {
  std::string_view v23;
  std::string_view v22;
};
constexpr std::array<IdPair, 8> kV22Ids = {{
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TYER", "TYE"},
    {"TRCK", "TRK"}, {"TCON", "TCO"}, {"COMM", "COM"}, {"TXXX", "TXX"},
}};

std::string_view V22Id(std::string_view id) {
  for (const IdPair& pair : kV22Ids) {
    if (pair.v23 == id) return pair.v22;
  }
  // An id with no 2.2 counterpart gives an empty view, which FrameText takes as nothing to find.
  return {};
}

bool IsUtf16(int encoding) { return encoding == 1 || encoding == 2; }

// Where the NUL that ends a text in this encoding starts: a zero byte, or for UTF-16 two zero
// bytes at an even offset. npos when there is none.
std::size_t TerminatorAt(int encoding, std::string_view bytes) {
  if (!IsUtf16(encoding)) return bytes.find('\0');
  // Stepping by two keeps the search on code-unit boundaries. In 41 00 00 00 the terminator is
  // found at 2, not at the zero byte at 1.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') return i;
  }
  return std::string_view::npos;
}

std::size_t TerminatorSize(int encoding) { return IsUtf16(encoding) ? 2 : 1; }

// The layout of one version's frames.
struct FrameLayout {
  std::size_t id_size;
  std::size_t header_size;
};

// Walks the frames of `body` (the bytes after the tag header, resynchronised where the whole tag
// was) from `start`.
void WalkFrames(int version, bool unsynchronised_frames, std::string_view body, std::size_t start,
                const std::function<bool(const Frame&)>& visit) {
  // A 2.2 frame has a 3-character id and a 3-byte size in a 6-byte header. Later versions use a
  // 4-character id, a 4-byte size and two flag bytes, in 10 bytes.
  const FrameLayout layout = version == 2 ? FrameLayout{3, 6} : FrameLayout{4, 10};
  std::size_t at = start;
  // The first test keeps the subtraction from wrapping when `start` lies past the end.
  while (at <= body.size() && body.size() - at >= layout.header_size) {
    const std::string_view id = body.substr(at, layout.id_size);
    if (id[0] == '\0') return;  // padding
    std::uint32_t size = 0;
    if (version == 2) {
      size = BigEndian(body, at + 3, 3);
    } else if (version == 3) {
      size = BigEndian(body, at + 4, 4);
    } else {
      const auto syncsafe = Syncsafe(body, at + 4);
      if (!syncsafe) return;
      size = *syncsafe;
    }
    // A zero size, or one that runs past the body, ends the walk, so damaged data yields only the
    // frames before the damage.
    if (size == 0 || size > body.size() - at - layout.header_size) return;
    std::string_view content = body.substr(at + layout.header_size, size);
    const unsigned char format = version == 2 ? 0 : Byte(body, at + 9);
    // `at` moves on before any frame is skipped, so each `continue` below goes straight to the
    // next frame.
    at += layout.header_size + size;

    bool unsynchronised = false;
    if (version == 3) {
      if (format & 0xC0) continue;  // compressed or encrypted
      if (format & 0x20) content.remove_prefix(1);  // group id
    } else if (version == 4) {
      if (format & 0x0C) continue;  // compressed or encrypted
      const std::size_t extra = ((format & 0x40) ? 1 : 0) + ((format & 0x01) ? 4 : 0);
      // A frame too short for its own group and length bytes is skipped rather than read.
      if (extra > content.size()) continue;
      content.remove_prefix(extra);  // group id, data length
      unsynchronised = unsynchronised_frames || (format & 0x02);
    }
    if (unsynchronised) {
      // The Frame and the resynchronised bytes live only for this call, so a visitor must copy
      // whatever it keeps.
      const std::string resynchronised = Resynchronise(content);
      if (!visit(Frame{id, resynchronised})) return;
    } else if (!visit(Frame{id, content})) {
      return;
    }
  }
}

}  // namespace

int MajorVersion(std::string_view tag) {
  if (tag.size() < kHeaderSize || tag.substr(0, 3) != "ID3") return 0;
  const int version = Byte(tag, 3);
  // A size byte with its top bit set is no syncsafe number, so the tag is refused. This check is
  // what lets ForEachFrame dereference Syncsafe(tag, 6) without testing it.
  if (version < 2 || version > 4 || !Syncsafe(tag, 6)) return 0;
  return version;
}

void ForEachFrame(std::string_view tag, const std::function<bool(const Frame&)>& visit) {
  const int version = MajorVersion(tag);
  if (version == 0) return;
  const unsigned char flags = Byte(tag, 5);
  const std::uint32_t declared = *Syncsafe(tag, 6);
  std::string_view body = tag.substr(kHeaderSize);
  // A declared size larger than the bytes passed in is cut down to the bytes at hand.
  if (declared < body.size()) body = body.substr(0, declared);

  // A compressed 2.2 tag has no frames this reader can read.
  if (version == 2 && (flags & kV22Compressed)) return;
  // Versions 2.2 and 2.3 unsynchronise the whole tag; version 2.4 each frame on its own.
  std::string resynchronised;
  if (version < 4 && (flags & kTagUnsynchronised)) {
    resynchronised = Resynchronise(body);
    body = resynchronised;
  }

  std::size_t start = 0;
  // The 2.3 extended-header size leaves out its own four bytes, while the 2.4 size counts them, so
  // a 2.4 size below 6 cannot be a header.
  if (version >= 3 && (flags & kTagExtendedHeader)) {
    if (body.size() < 4) return;
    if (version == 3) {
      start = 4 + static_cast<std::size_t>(BigEndian(body, 0, 4));
    } else {
      const auto size = Syncsafe(body, 0);
      if (!size || *size < 6) return;
      start = *size;  // counts itself
    }
    if (start > body.size()) return;
  }
  // In 2.4 the tag's unsynchronisation flag applies to every frame, so it is passed down to
  // WalkFrames rather than undone here.
  WalkFrames(version, version == 4 && (flags & kTagUnsynchronised), body, start, visit);
}

std::string DecodeEncoded(int encoding, std::string_view bytes) {
  switch (encoding) {
    case 0: return tag_text::Latin1ToUtf8(bytes);
    case 1: return tag_text::Utf16WithBomToUtf8(bytes);
    case 2: return tag_text::Utf16ToUtf8(bytes, true);
    case 3: return tag_text::CleanUtf8(bytes);
    // An unknown encoding byte gives empty text.
    default: return {};
  }
}

std::string DecodeText(std::string_view content) {
  if (content.empty()) return {};
  return DecodeEncoded(Byte(content, 0), content.substr(1));
}

std::string CommentText(std::string_view content) {
  // The content is one encoding byte, three language bytes, a terminated description, then the
  // text: 00 "eng" 00 "hi" gives "hi". Without a terminator there is no text.
  if (content.size() < 4) return {};
  const int encoding = Byte(content, 0);
  const std::string_view described = content.substr(4);  // after the language
  const std::size_t end = TerminatorAt(encoding, described);
  if (end == std::string_view::npos) return {};
  return DecodeEncoded(encoding, described.substr(end + TerminatorSize(encoding)));
}

std::string UserTextFor(std::string_view content, std::string_view description) {
  if (content.empty()) return {};
  const int encoding = Byte(content, 0);
  const std::string_view described = content.substr(1);
  const std::size_t end = TerminatorAt(encoding, described);
  if (end == std::string_view::npos) return {};
  // The description is decoded before it is compared, so it matches in whatever encoding the frame
  // uses, ignoring ASCII case.
  if (!EqualsIgnoreAsciiCase(DecodeEncoded(encoding, described.substr(0, end)), description)) {
    return {};
  }
  return DecodeEncoded(encoding, described.substr(end + TerminatorSize(encoding)));
}

std::string FrameText(std::string_view tag, std::string_view id) {
  const std::string_view wanted = MajorVersion(tag) == 2 ? V22Id(id) : id;
  if (wanted.empty()) return {};
  // Only COMM needs its language and description skipped; every other id is read as an encoding
  // byte followed by text.
  const bool comment = id == "COMM";
  std::string text;
  ForEachFrame(tag, [&](const Frame& frame) {
    if (frame.id != wanted) return true;
    text = comment ? CommentText(frame.content) : DecodeText(frame.content);
    return false;  // the first frame with the id is the one read
  });
  return text;
}

std::string UserText(std::string_view tag, std::string_view description) {
  const std::string_view wanted = MajorVersion(tag) == 2 ? "TXX" : "TXXX";
  std::string text;
  ForEachFrame(tag, [&](const Frame& frame) {
    if (frame.id != wanted) return true;
    text = UserTextFor(frame.content, description);
    // The walk goes on while no value has been found, so a matching frame with an empty value does
    // not end the search.
    return text.empty();
  });
  return text;
}

std::string GenreText(std::string_view tcon) {
  auto genre_of_number = [](std::string_view digits) -> std::string {
    int index = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The whole text must be one number, so "17x" finds no name and is returned as written.
    if (error != std::errc() || end != digits.data() + digits.size()) return {};
    return std::string(id3v1::GenreName(index));
  };
  // A doubled "((" escapes a literal parenthesis: "((Foo)" gives "(Foo)".
  if (tcon.size() >= 2 && tcon[0] == '(' && tcon[1] == '(') return std::string(tcon.substr(1));
  if (!tcon.empty() && tcon[0] == '(') {
    const std::size_t close = tcon.find(')');
    if (close != std::string_view::npos) {
      const std::string_view reference = tcon.substr(1, close - 1);
      const std::string_view refinement = tcon.substr(close + 1);
      // Text after the reference refines it and wins: "(17)Hard" gives "Hard", while "(17)" alone
      // gives "Rock".
      if (!refinement.empty()) return std::string(refinement);
      if (reference == "RX") return "Remix";
      if (reference == "CR") return "Cover";
      if (std::string name = genre_of_number(reference); !name.empty()) return name;
    }
    // A reference that names nothing, such as "(999)", or a '(' with no ')' comes back as written.
    return std::string(tcon);
  }
  // A bare number is read as a table index too: "17" gives "Rock", while "-1" finds no name and is
  // returned as it is.
  if (std::string name = genre_of_number(tcon); !name.empty()) return name;
  return std::string(tcon);
}

}  // namespace kestrel::id3v2
