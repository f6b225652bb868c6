#pragma once
// Whether a text holds Japanese script: at least one UTF-16 unit in the CJK radicals,
// kana, unified ideographs or half- and full-width forms blocks.

#include <QString>

namespace zentact {

bool stringContainsJapaneseText(const QString& text);

} // namespace zentact
