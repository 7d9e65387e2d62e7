/*
 * Prepares code page 932 text for a page by walking it from the front and passing double-byte
 * pairs whole, so that a second byte in the kana range is not read as a kana. The three escaping
 * functions share the walker Escaped and differ only in the callback that handles bytes other than
 * the four markup characters. ToFullWidthKatakana has a loop of its own because it looks one byte
 * ahead for a voicing mark.
 */
#include "phx/output/HtmlText.h"

#include <cstring>

#include "platform/Sjis.h"

namespace {

// The full-width characters of the half-width katakana 0xA1 to 0xDF, two bytes each.
constexpr char kWideKana[] =
    "。「」、．ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// Also stops the build when the literal is not encoded in two bytes per character, which would
// break the indexing by (c - 0xA1) * 2.
static_assert(sizeof kWideKana == 63 * 2 + 1, "one full-width character per half-width byte");

bool IsHalfKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// The step to the voiced (1) or semi-voiced (2) form of a half-width letter; 0 when the
// letter has none.
int CombinedStep(unsigned char letter, unsigned char mark) {
  // 0xCA to 0xCE is the ha row, the letters that take both marks; 0xB6 to 0xC4 runs from ka to to
  // and takes the voiced mark only.
  const bool haRow = letter >= 0xCA && letter <= 0xCE;
  if (mark == 0xDE) return (letter >= 0xB6 && letter <= 0xC4) || haRow ? 1 : 0;
  if (mark == 0xDF) return haRow ? 2 : 0;
  return 0;
}

template <class F>
std::string Escaped(const std::string& text, F&& other) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // A lead byte at the very end has no partner and is handled as a single byte, so the walk does
    // not read past the text.
    if (sjis::IsLeadByte(c) && p + 1 < end) {
      out.append(p, 2);
      p += 2;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The callback answers how many bytes it took; one is subtracted because the step after the
      // switch adds it again.
      default: p += other(p, end, out) - 1;
    }
    ++p;
  }
  return out;
}

// Copies one byte as it is; answers the bytes taken.
size_t Plain(const char* p, const char*, std::string& out) {
  out += *p;
  return 1;
}

}  // namespace

std::string ToFullWidthKatakana(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (sjis::IsLeadByte(c) && i + 1 < n) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (!IsHalfKana(c)) {
      out += text[i++];
      continue;
    }
    char wide[2] = {kWideKana[(c - 0xA1) * 2], kWideKana[(c - 0xA1) * 2 + 1]};
    const int step = i + 1 < n ? CombinedStep(c, static_cast<unsigned char>(text[i + 1])) : 0;
    // The combined forms follow their plain letter in the code page: 0xCA 0xDF starts from 0x83
    // 0x6E and step 2 makes it 0x83 0x70. The mark is then consumed with the letter.
    wide[1] = static_cast<char>(static_cast<unsigned char>(wide[1]) + step);
    out.append(wide, 2);
    i += step ? 2 : 1;
  }
  return out;
}

std::string EscapeHtml(const std::string& text) { return Escaped(text, Plain); }

std::string HtmlMemoText(const std::string& memo) {
  return Escaped(memo, [](const char* p, const char* end, std::string& out) -> size_t {
    // Only the pair becomes a tag; a lone CR or LF is copied as it is.
    if (*p == '\r' && p + 1 < end && p[1] == '\n') {
      out += "<br>";
      return 2;
    }
    return Plain(p, end, out);
  });
}

std::string HtmlExifText(const std::string& exif) {
  return Escaped(exif, [](const char* p, const char*, std::string& out) -> size_t {
    out += *p == '\t' ? ':' : *p == '\r' ? ',' : *p;
    return 1;
  });
}
