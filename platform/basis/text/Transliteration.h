#pragma once
// Script and form conversions through ICU transforms. Free functions, any thread (each
// thread caches the transforms it has used, since building one parses rule data).

#include <QString>
#include <QStringView>

#include <optional>

namespace basis {

// The text without combining marks ("Crème Brûlée" -> "Creme Brulee"), recomposed (NFC).
QString strippingMarks(QStringView text);
// Katakana (full- and half-width) as Hiragana; other text unchanged.
QString katakanaToHiragana(QStringView text);
// The text run through an ICU transform ID such as "Latin-ASCII" or "Any-Lower;
// NFD; [:Nonspacing Mark:] Remove; NFC"; none when the ID does not name a transform.
std::optional<QString> transliterated(QStringView text, QStringView transformId);

} // namespace basis
