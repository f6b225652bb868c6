#include "VantoCore/Utilities/MiscCategories+Collections.h"

#include "Fundex/DispatchQueue/DispatchHelpers.h"
#include "VantoCore/Logging/Logging.h"
#include "basis/values/Value.h"

namespace zentact {

bool caseInsensitiveContainsString(const QStringList& list, const QString& text) {
  return !text.isNull() && list.contains(text, Qt::CaseInsensitive);
}

bool caseInsensitiveContainsString(const QSet<QString>& set, const QString& text) {
  return !text.isNull() && std::any_of(set.begin(), set.end(), [&](const QString& member) {
    return member.compare(text, Qt::CaseInsensitive) == 0;
  });
}

void caseInsensitiveSort(QStringList& list) {
  list.sort(Qt::CaseInsensitive);
}

void setObjectIfNotNil(basis::Value::Dictionary& dictionary, const QString& key,
                       const basis::Value& value) {
  if (key.isNull()) return;
  if (value.isNull()) {
    dictionary.remove(key);
  } else {
    dictionary.insert(key, value);
  }
}

std::optional<basis::Value> copySafely(const basis::Value& value) {
  if (value.isNull()) return std::nullopt;
  try {
    if (!value.isDictionary()) return value;
    basis::Value::Dictionary copy;
    const auto& entries = *value.dictionaryIf();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
      if (auto entry = copySafely(it.value())) copy.insert(it.key(), std::move(*entry));
    }
    return basis::Value(std::move(copy));
  } catch (const std::exception& error) {
    logWarn([&] {
      return QStringLiteral("copySafely: Exception during copy of %1: %2")
          .arg(QString::fromLatin1(basis::Value::typeName(value.type())),
               QString::fromLocal8Bit(error.what()));
    });
    return std::nullopt;
  }
}

QStringList arrayByRemovingEmptiesInStringList(const QStringList& list) {
  QStringList result;
  for (const auto& entry : list)
    if (!entry.isEmpty()) result.append(entry);
  return result;
}

void removeEmptiesInStringList(QStringList& list) {
  list.removeIf([](const QString& entry) { return entry.isEmpty(); });
}

void addStringListEntry(QStringList& list, const QString& text) {
  list.append(text.isNull() ? QStringLiteral("") : text);
}

void insertStringListEntry(QStringList& list, const QString& text, qsizetype index) {
  if (index < 0) return;
  while (list.size() < index) list.append(QStringLiteral(""));
  list.insert(index, text.isNull() ? QStringLiteral("") : text);
}

void replaceStringListEntry(QStringList& list, qsizetype index, const QString& text) {
  if (index < 0) return;
  while (index >= list.size()) list.append(QStringLiteral(""));
  list[index] = text.isNull() ? QStringLiteral("") : text;
}

void printStackTrace() {
  logError([] { return u"Stack Trace:\n"_qs + getCallStack(); });
}

bool catchException(const std::function<void()>& block, basis::Error* error) {
  try {
    block();
    return true;
  } catch (const basis::ErrorException& e) {
    if (error) *error = e.error();
  } catch (const std::exception& e) {
    if (error) {
      basis::Value::Dictionary info;
      info.insert(QString::fromUtf8(kLocalizedFailureReasonErrorKey),
                  basis::Value(QString::fromUtf8(e.what())));
      info.insert(QStringLiteral("NSExceptionCallStackSymbols"), basis::Value(getCallStack()));
      *error = basis::Error(QStringLiteral("NSGenericException"), 0, basis::Value(info));
    }
  } catch (...) {
    if (error)
      *error = basis::Error::withDescription(QStringLiteral("ForeignExceptionDomain"), -1,
                                             QStringLiteral("A foreign exception was thrown"));
  }
  return false;
}

} // namespace zentact
