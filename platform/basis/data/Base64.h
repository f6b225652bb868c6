#pragma once
// Base64 (RFC 4648, standard alphabet) for bytes. Pure functions, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <optional>

namespace basis {

enum class Base64Decoding {
  // Only alphabet characters, a length that is a multiple of four, and at most two '='
  // at the very end. Anything else (white space included) makes the text unreadable.
  Strict,
  // Characters outside the alphabet and '=' are skipped first (line breaks, spaces,
  // stray marks); what remains must then read strictly.
  IgnoreUnknownCharacters,
};

enum class Base64Lines { None, Length64, Length76 };
enum class Base64LineEnding { CRLF, LF, CR };

// Padded text. With line lengths, lines are cut every 64 or 76 characters and joined by
// the ending; no ending follows the last line.
QByteArray base64Encode(QByteArrayView data, Base64Lines lines = Base64Lines::None,
                        Base64LineEnding ending = Base64LineEnding::CRLF);
// None when the text is not Base64 in the mode's sense.
std::optional<QByteArray> base64Decode(QByteArrayView text,
                                       Base64Decoding mode = Base64Decoding::Strict);
// UTF-16 text: characters beyond ASCII are unknown characters.
std::optional<QByteArray> base64Decode(QStringView text,
                                       Base64Decoding mode = Base64Decoding::Strict);

} // namespace basis
