#pragma once
// basis::UserDefaults: the preferences of the system, one domain per file.
//
// Domains: the application's own ("com.ostrel.zentact", through standard()) and
// named suites (suite()), each stored as "<domain>.plist", an XML property list, in
// the preferences folder under the state root (see StateFolders.h); a suite named
// after an application group ("<team>.<name>", ten upper-case letters or digits,
// then a point) lives in that group's container instead, where every program of the
// group finds it. On top of the stored (persistent) values each domain has a
// registration domain: registered defaults answer reads and appear in
// dictionaryRepresentation(), but are never stored.
//
// All UserDefaults objects of one domain in a process share its state: values,
// registered defaults and observers. A write reaches the file before it returns
// (atomically, under a lock, merged with what other processes wrote; see
// DefaultsDomain.h), and other processes' writes are taken in as soon as the
// file-watcher thread sees the file replaced.
//
// Observation: observe(key) reports every change of the key's effective value with
// the old and new value. A write in this process is reported synchronously on the
// writing thread before the write returns, through whichever object of the domain
// it was made, and even when the value stays the same; a change by another process
// is reported on the basis thread that found it. The observation lasts as long as
// its token.
//
// Thread-safety: every member may be called from any thread at any time, also from
// inside an observer.

#include "basis/notify/KeyValueChange.h"
#include "basis/notify/ObservationToken.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace basis {

namespace detail {
class DefaultsDomain;
}

class UserDefaults {
public:
  // The application's own domain.
  static constexpr const char* kApplicationDomain = "com.ostrel.zentact";
  // The original platform's domain of every application; refused here.
  static constexpr const char* kGlobalDomain = "NSGlobalDomain";

  // The application's own domain; the same object on every call.
  static std::shared_ptr<UserDefaults> standard();
  // A new object for the suite, or nullptr when the name is refused: the
  // application's own identifier, "NSGlobalDomain", or a name that is not a plain
  // file name (empty, ".", "..", separators, a leading point).
  static std::shared_ptr<UserDefaults> suite(const QString& suiteName);

  // The domain this object reads and writes.
  const QString& domainName() const;

  // The stored value, else the registered one; null when neither exists.
  Value objectForKey(const QString& key) const;
  // A string, or a number as its text ("12", "2.5"; a bool as "1" or "0").
  std::optional<QString> stringForKey(const QString& key) const;
  std::optional<Value::Array> arrayForKey(const QString& key) const;
  std::optional<Value::Dictionary> dictionaryForKey(const QString& key) const;
  std::optional<QByteArray> dataForKey(const QString& key) const;
  // None unless the value is an array of strings only.
  std::optional<QStringList> stringArrayForKey(const QString& key) const;
  // A bool; a number that is not 0; the strings "true" and "yes" in any case, or a
  // string spelling a non-zero integer. Anything else (and no value) is false.
  bool boolForKey(const QString& key) const;
  // An integer (clamped to 64-bit signed); a real without its fraction; a bool as
  // 1 or 0; the integer a string begins with ("12" -> 12, " -4.7" -> -4). Else 0.
  std::int64_t integerForKey(const QString& key) const;
  // A number; a bool as 1 or 0; the number a string begins with ("1e3" -> 1000,
  // "2.5kg" -> 2.5). Else 0.
  double doubleForKey(const QString& key) const;

  // Stores a property-list value; null removes the key. A value the domain file
  // cannot hold (a null inside an array or dictionary, text with control characters)
  // throws PropertyListException and changes nothing.
  void set(const QString& key, const Value& value);
  void removeObject(const QString& key);

  // Adds to the registration domain of this domain (shared by every object of it).
  void registerDefaults(const Value::Dictionary& defaults);
  // Registered defaults overlaid with the stored values.
  Value::Dictionary dictionaryRepresentation() const;

  // The stored values of a domain (this application's, or a suite's), without
  // registered defaults; none when the name is refused ("NSGlobalDomain", or not a
  // plain file name). An unknown domain is empty.
  static std::optional<Value::Dictionary> persistentDomain(const QString& domainName);
  // Replaces the stored values of a domain (values it cannot hold throw as set()
  // does); false when the name is refused or the
  // file could not be written (the values then stay in memory and are written by
  // the domain's next write or synchronize()).
  static bool setPersistentDomain(const Value::Dictionary& values, const QString& domainName);
  static bool removePersistentDomain(const QString& domainName);

  // Writes whatever an earlier failure kept in memory and takes in other processes'
  // changes now; false when the file could not be written.
  bool synchronize();

  using ChangeHandler = std::function<void(const KeyValueChange&)>;
  [[nodiscard]] ObservationToken observe(const QString& key, ChangeHandler handler) const;

  // Made by standard() and suite() only (public for std::make_shared).
  explicit UserDefaults(std::shared_ptr<detail::DefaultsDomain> domain);
  ~UserDefaults();

private:
  std::shared_ptr<detail::DefaultsDomain> domain_;
};

} // namespace basis
