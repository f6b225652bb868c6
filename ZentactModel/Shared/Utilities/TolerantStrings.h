#pragma once
// Comparison of names and other contact texts that forgives case, accents, character
// width and, for Japanese users, the small and voiced forms of hiragana.
//
// The kana folding maps 35 hiragana (small vowels and small ya/yu/yo/wa/tsu, voiced and
// semi-voiced syllables) to their plain forms; katakana, half-width katakana and a
// hiragana followed by a combining voicing mark are left alone. The user's language is
// Japanese when the current locale's language is "ja" or "jpn".
// Under a Swedish collation (identifier beginning with "sv") å, ä and ö are letters of
// their own, so accents are never removed there.
//
// Free functions of their arguments and basis::Locale::current(); any thread.

#include "basis/time/Locale.h"

#include <QHash>
#include <QString>

#include <optional>

namespace zentact {

bool usesSwedishCollation(const basis::Locale& locale);
// "ja" or "jpn".
bool isJapaneseLanguage(const basis::Locale& locale);

// From one hiragana character to its plain form; built once.
const QHash<QString, QString>& japaneseKanaFoldingMap();
QString stringByFoldingJapaneseKana(const QString& text);
// Folds only when the user's language is Japanese.
QString stringByRemovingJapaneseDiacritics(const QString& text);
QString stringWithDiacriticsRemoved(const QString& text);

// <0, 0 or >0; none sorts first, so any text compares after it.
int localizedCaseAndDiacriticInsensitiveCompare(const QString& text,
                                                const std::optional<QString>& other);
int localizedFinderCompare(const QString& text, const std::optional<QString>& other);
bool isEqualToCaseAndDiacriticalInsensitiveString(const QString& text,
                                                  const std::optional<QString>& other);
bool isEqualToCaseAndJapaneseDiacriticalInsensitiveString(const QString& text,
                                                          const std::optional<QString>& other);

} // namespace zentact
