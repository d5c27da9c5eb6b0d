/*
 * Converts bytes to and from a printable escaped form and cleans text for echoing, each in one
 * pass that builds a new array. Escaping doubles the backslash itself, which lets unescapeBytes()
 * restore the original bytes exactly.
 */
#include "Text.h"

namespace sim {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QByteArray escapeBytes(QByteArrayView bytes) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // char may be signed, so the cast keeps bytes from 0x80 up positive for the comparison and the
    // table index: 0xA6 gives digits 10 and 6, "A6".
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (b < 0x20 || b > 0x7E) {
      out += "\\x";
      out += digits[b >> 4];
      out += digits[b & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

QByteArray unescapeBytes(QByteArrayView text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
      // Both digits must be present, so a text ending in "\x4" is kept literally.
      if (text[i + 1] == 'x' && i + 3 < text.size()) {
        const int hi = hexValue(text[i + 2]);
        const int lo = hexValue(text[i + 3]);
        if (hi >= 0 && lo >= 0) {
          out += static_cast<char>(hi * 16 + lo);
          // Three bytes are skipped here and the loop skips the fourth; "\x41" becomes 4 * 16 + 1
          // = 65, "A".
          i += 3;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

QByteArray cleanEcho(QByteArrayView text, qsizetype maxLength, bool keepLineBreaks) {
  QByteArray out;
  // Each input byte gives exactly one output byte, so cutting the input also bounds the result.
  const qsizetype n = qMin(text.size(), maxLength);
  out.reserve(n);
  for (qsizetype i = 0; i < n; ++i) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (c == '|') {
      out += static_cast<char>(0xA6);
    } else if (b < 0x20 || b == 0x7F) {
      const bool lineBreak = c == '\r' || c == '\n' || c == '\t';
      out += (keepLineBreaks && lineBreak) ? c : '?';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace sim
