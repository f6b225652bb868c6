#include "basis/defaults/UserDefaults.h"

#include "basis/defaults/DefaultsDomain.h"
#include "basis/defaults/StateFolders.h"
#include "basis/values/NumberText.h"
#include "basis/values/PropertyList.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace basis {

namespace {
const QString& applicationDomain() {
  static const QString name = QString::fromLatin1(UserDefaults::kApplicationDomain);
  return name;
}

bool isAcceptedDomainName(const QString& name) {
  return isPlainFileName(name) && name != QLatin1String(UserDefaults::kGlobalDomain);
}

// An application-group identifier: a team identifier (ten upper-case letters or
// digits), a point, and the group's name.
bool isApplicationGroup(const QString& name) {
  if (name.size() < 12 || name.at(10) != QLatin1Char('.')) return false;
  for (int i = 0; i < 10; ++i) {
    const QChar c = name.at(i);
    if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
          (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
      return false;
  }
  return true;
}

QString domainFilePath(const QString& name) {
  const QString folder = isApplicationGroup(name)
                             ? applicationGroupContainerPath(name) + QStringLiteral("/Preferences")
                             : preferencesFolder();
  return folder + QLatin1Char('/') + name + QStringLiteral(".plist");
}

std::shared_ptr<detail::DefaultsDomain> openDomain(const QString& name) {
  return detail::DefaultsDomain::open(name, domainFilePath(name));
}

// Refuses, before anything changes, a value the domain file could not hold (a null
// inside it, text the XML form cannot carry): throws PropertyListException.
void checkStorable(const Value& value) {
  writePropertyList(value, PropertyListFormat::Xml);
}

// The ASCII text a string begins with after leading white space, the way the
// platform's string-to-number reads take only the number at the start.
QByteArray leadingAscii(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  QByteArray ascii;
  for (; i < text.size() && text.at(i).unicode() < 0x80; ++i)
    ascii.append(static_cast<char>(text.at(i).unicode()));
  return ascii;
}

// The integer a string begins with: optional sign, decimal digits; saturates.
std::int64_t leadingInteger(const QString& text) {
  const QByteArray ascii = leadingAscii(text);
  qsizetype i = 0;
  bool negative = false;
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) negative = ascii[i++] == '-';
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(ascii[i] - '0');
    if (magnitude > static_cast<std::uint64_t>(max) + 1) {
      overflow = true;
      break;
    }
  }
  if (negative)
    return overflow || magnitude > static_cast<std::uint64_t>(max)
               ? std::numeric_limits<std::int64_t>::min()
               : -static_cast<std::int64_t>(magnitude);
  return overflow || magnitude > static_cast<std::uint64_t>(max)
             ? max
             : static_cast<std::int64_t>(magnitude);
}

// The decimal number a string begins with; 0 when it begins with none.
double leadingReal(const QString& text) {
  QByteArray ascii = leadingAscii(text);
  if (ascii.startsWith('+')) ascii.remove(0, 1);
  // Only a decimal number counts ("inf", "nan" and hexadecimal do not).
  const qsizetype start = ascii.startsWith('-') ? 1 : 0;
  if (start >= ascii.size() ||
      !(std::isdigit(static_cast<unsigned char>(ascii[start])) || ascii[start] == '.'))
    return 0;
  double value = 0;
  const auto result = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
  return result.ec == std::errc() ? value : 0; // out of range reads as 0 too
}

std::int64_t clampedInteger(double d) {
  if (std::isnan(d)) return 0;
  constexpr double limit = 9223372036854775808.0; // 2^63
  if (d >= limit) return std::numeric_limits<std::int64_t>::max();
  if (d < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d); // truncates toward zero
}
} // namespace

UserDefaults::UserDefaults(std::shared_ptr<detail::DefaultsDomain> domain)
    : domain_(std::move(domain)) {}
UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  static const std::shared_ptr<UserDefaults> defaults =
      std::make_shared<UserDefaults>(openDomain(applicationDomain()));
  return defaults;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& suiteName) {
  if (!isAcceptedDomainName(suiteName) || suiteName == applicationDomain()) return nullptr;
  return std::make_shared<UserDefaults>(openDomain(suiteName));
}

const QString& UserDefaults::domainName() const {
  return domain_->name();
}

Value UserDefaults::objectForKey(const QString& key) const {
  return domain_->value(key);
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const {
  const Value v = domain_->value(key);
  if (const QString* s = v.stringIf()) return *s;
  if (v.isBool()) return *v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (v.isUnsigned()) return QString::fromLatin1(integerText(*v.toUInt64()));
  if (v.isInteger()) return QString::fromLatin1(integerText(*v.toInt64()));
  if (v.isReal()) return QString::fromLatin1(realText(*v.toDouble()));
  return std::nullopt;
}

std::optional<Value::Array> UserDefaults::arrayForKey(const QString& key) const {
  return domain_->value(key).toArray();
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(const QString& key) const {
  return domain_->value(key).toDictionary();
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const {
  return domain_->value(key).toData();
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString& key) const {
  const Value v = domain_->value(key);
  const Value::Array* array = v.arrayIf();
  if (!array) return std::nullopt;
  QStringList strings;
  strings.reserve(array->size());
  for (const Value& element : *array) {
    const QString* s = element.stringIf();
    if (!s) return std::nullopt;
    strings.append(*s);
  }
  return strings;
}

bool UserDefaults::boolForKey(const QString& key) const {
  const Value v = domain_->value(key);
  if (v.isBool()) return *v.toBool();
  if (v.isUnsigned()) return *v.toUInt64() != 0;
  if (v.isInteger()) return *v.toInt64() != 0;
  if (v.isReal()) return *v.toDouble() != 0.0;
  if (const QString* s = v.stringIf()) {
    if (s->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        s->compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
      return true;
    const std::optional<std::int64_t> n = parseInt64(QStringView(*s));
    return n && *n != 0;
  }
  return false;
}

std::int64_t UserDefaults::integerForKey(const QString& key) const {
  const Value v = domain_->value(key);
  if (v.isBool()) return *v.toBool() ? 1 : 0;
  if (v.isUnsigned()) {
    const std::uint64_t u = *v.toUInt64();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (v.isInteger()) return *v.toInt64();
  if (v.isReal()) return clampedInteger(*v.toDouble());
  if (const QString* s = v.stringIf()) return leadingInteger(*s);
  return 0;
}

double UserDefaults::doubleForKey(const QString& key) const {
  const Value v = domain_->value(key);
  if (v.isBool()) return *v.toBool() ? 1.0 : 0.0;
  if (v.isUnsigned()) return static_cast<double>(*v.toUInt64());
  if (v.isInteger()) return static_cast<double>(*v.toInt64());
  if (v.isReal()) return *v.toDouble();
  if (const QString* s = v.stringIf()) return leadingReal(*s);
  return 0;
}

void UserDefaults::set(const QString& key, const Value& value) {
  if (!value.isNull()) checkStorable(value);
  domain_->set(key, value);
}

void UserDefaults::removeObject(const QString& key) {
  domain_->set(key, Value());
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
  domain_->registerDefaults(defaults);
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const {
  return domain_->effectiveValues();
}

std::optional<Value::Dictionary> UserDefaults::persistentDomain(const QString& domainName) {
  if (!isAcceptedDomainName(domainName)) return std::nullopt;
  return openDomain(domainName)->persistentValues();
}

bool UserDefaults::setPersistentDomain(const Value::Dictionary& values, const QString& domainName) {
  if (!isAcceptedDomainName(domainName)) return false;
  checkStorable(Value(values));
  return openDomain(domainName)->replacePersistentValues(values);
}

bool UserDefaults::removePersistentDomain(const QString& domainName) {
  return setPersistentDomain(Value::Dictionary(), domainName);
}

bool UserDefaults::synchronize() {
  return domain_->synchronize();
}

ObservationToken UserDefaults::observe(const QString& key, ChangeHandler handler) const {
  return domain_->observe(key, std::move(handler));
}

} // namespace basis
