#pragma once
// Percent-encoding of URL text and the allowed-character sets of each URL component.
//
// Encoding works on Unicode scalars: a scalar in the allowed set is kept, every other
// scalar is written as its UTF-8 bytes, each byte as "%XX" (upper-case hex). Decoding
// turns "%XX" escapes back into bytes and reads them as UTF-8; an invalid escape or
// invalid UTF-8 makes the whole decode fail (none), so a caller can tell a damaged text
// from a clean one.
//
// Thread-safety: the sets are immutable values made once; every function here is pure
// and may be called from any thread.

#include <QString>

#include <bitset>
#include <optional>

namespace basis {

class UrlCharacterSet {
public:
  // Exactly the given ASCII characters.
  static UrlCharacterSet ascii(const char* characters);

  // The sets the URL parser allows unescaped in each component (RFC 3986).
  static const UrlCharacterSet& urlUserAllowed();     // unreserved, sub-delims
  static const UrlCharacterSet& urlPasswordAllowed(); // unreserved, sub-delims
  static const UrlCharacterSet& urlHostAllowed();     // unreserved, sub-delims, ":", "[", "]"
  static const UrlCharacterSet& urlPathAllowed();     // pchar and "/", without ";"
  static const UrlCharacterSet& urlQueryAllowed();    // pchar, "/" and "?"
  static const UrlCharacterSet& urlFragmentAllowed(); // pchar, "/" and "?"
  // Unicode letters, marks and numbers (categories L, M, N), not only ASCII ones.
  static const UrlCharacterSet& alphanumerics();

  bool contains(char32_t scalar) const;
  // A copy without the given ASCII characters.
  UrlCharacterSet removing(const char* characters) const;

private:
  std::bitset<128> ascii_;
  bool unicodeAlphanumerics_ = false;
};

// Escapes every scalar of `text` outside `allowed`. Unpaired surrogates cannot be
// written as UTF-8: the result is none for such text.
std::optional<QString> percentEncoded(const QString& text, const UrlCharacterSet& allowed);
// Decodes every "%XX"; none for an escape that is not "%" and two hex digits, or for
// bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text);

} // namespace basis
