#include "Fundex/String/StringRandom.h"

#include "basis/data/Random.h"

namespace zentact::strings {

QString randomString(qsizetype length) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString out;
  out.reserve(std::max<qsizetype>(length, 0));
  for (qsizetype i = 0; i < length; ++i)
    out += QLatin1Char(kAlphabet[basis::randomUniform(sizeof kAlphabet - 1)]);
  return out;
}

QString loremIpsum(qsizetype length) {
  static const QString kText = QStringLiteral(
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
      "ut labore et "
      "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris "
      "nisi ut aliquip ex "
      "ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum "
      "dolore eu fugiat "
      "nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia "
      "deserunt mollit "
      "anim id est laborum.");
  if (length <= 0) return QString();
  return kText.left(length);
}

} // namespace zentact::strings
