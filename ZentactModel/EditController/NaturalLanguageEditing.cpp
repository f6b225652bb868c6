#include "NaturalLanguageEditing.h"

#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "ZentactModel/Preferences/Preferences.h"

#include <QStringList>

namespace zentact::NaturalLanguageEditing {
namespace {

QString trimmedOfSpacesAndTabs(const QString& text) {
  qsizetype start = 0, end = text.size();
  auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.mid(start, end - start);
}

} // namespace

QMap<QString, QString> contactNameChangesFromNaturalLanguageString(const QString& text,
                                                                   NameOrderType nameOrder) {
  return contactNameChangesFromNaturalLanguageString(text, nameOrder,
                                                     Preferences::autoCapitalizeTextFields());
}

QMap<QString, QString> contactNameChangesFromNaturalLanguageString(const QString& text,
                                                                   NameOrderType nameOrder,
                                                                   bool capitalize) {
  QMap<QString, QString> changes;
  if (text.isEmpty()) return changes;

  QString rest = text;
  QString suffix;
  QStringList commaPieces = text.split(u',');
  if (commaPieces.size() >= 2) {
    suffix = trimmedOfSpacesAndTabs(commaPieces.takeLast());
    rest = commaPieces.join(u',');
  }

  // Not trimmed on purpose: a stray space is an empty word, and the word positions decide
  // which part a word becomes.
  QStringList words = rest.split(u' ');
  QString prefix;
  if (words.size() >= 2 && words.first().endsWith(u'.')) prefix = words.takeFirst();

  QString first, middle, last;
  const qsizetype n = words.size();
  if (nameOrder == NameOrderType::lastFirst) {
    if (n > 0) last = words.first();
    if (n >= 2) first = words.mid(1).join(u' ');
  } else {
    if (n > 0) first = words.first();
    if (n == 3) {
      middle = words[1];
      last = words[2];
    } else if (n >= 2) {
      last = words.mid(1).join(u' ');
    }
  }

  auto add = [&](const QString& key, const QString& value, bool isLastName) {
    if (value.isEmpty()) return;
    QString part = value;
    if (capitalize)
      part = isLastName ? smartCapitalizedStringForLastName(part) : smartCapitalizedString(part);
    changes.insert(key, part);
  };
  add(ContactAttribute::prefix(), prefix, false);
  add(ContactAttribute::firstName(), first, false);
  add(ContactAttribute::middleName(), middle, false);
  add(ContactAttribute::lastName(), last, true);
  add(ContactAttribute::suffix(), suffix, false);
  return changes;
}

} // namespace zentact::NaturalLanguageEditing
