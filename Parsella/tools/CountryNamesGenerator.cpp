// Writes the country-name word lists of the resource bundle from ICU's region display
// names: <bundle>/<language>.lproj/countries.txt for each language given, one name a line.
//
//   parsella_country_names <bundle folder> <language>...
#include "basis/time/Locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// Short forms that addresses use beside the official names.
QStringList aliasesFor(const QString& language) {
  if (language == QStringLiteral("en"))
    return {QStringLiteral("USA"),      QStringLiteral("U.S.A."),        QStringLiteral("UK"),
            QStringLiteral("U.K."),     QStringLiteral("Great Britain"), QStringLiteral("England"),
            QStringLiteral("Scotland"), QStringLiteral("Wales")};
  return {};
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fputs("usage: parsella_country_names <bundle folder> <language>...\n", stderr);
    return 2;
  }
  const QString bundle = args.at(1);
  const QStringList regions = basis::Locale::isoRegionCodes();
  for (const QString& language : args.mid(2)) {
    const basis::Locale locale(language);
    QSet<QString> names;
    for (const QString& region : regions) {
      if (auto name = locale.localizedStringForRegionCode(region); name && !name->isEmpty())
        names.insert(*name);
    }
    for (const QString& alias : aliasesFor(language)) names.insert(alias);
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    const QString folder = bundle + u'/' + language + QStringLiteral(".lproj");
    if (!QDir().mkpath(folder)) return 1;
    QFile file(folder + QStringLiteral("/countries.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    file.write((sorted.join(u'\n') + u'\n').toUtf8());
  }
  return 0;
}
