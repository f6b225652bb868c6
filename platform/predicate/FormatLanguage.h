#pragma once
// Internal to the predicate library: the words of the format language, shared by the
// parser and the writer so that what one writes the other reads.

#include <QString>
#include <QStringView>

namespace predicate::detail {

// Words that cannot name a key unless escaped with "#" ("#in"); case-insensitive.
bool isReservedWord(QStringView word);
// A key-path component the parser reads bare: a letter or "_" first, then letters,
// digits and "_"; "@" before it for a collection operator.
bool isIdentifier(QStringView word);

} // namespace predicate::detail
