#pragma once
// Enumerations of Graph texts, in two kinds:
//  - closed: exactly their raw texts, case included; another text fails the record;
//  - open (phone, e-mail, website and address types): read in any letter case, an
//    unknown word kept in lower case as the text case, written in the service's form.

#include "basis/values/JsonCoding.h"

#include <QString>

#include <optional>
#include <span>
#include <utility>

namespace zentact {

template <typename E>
struct GraphEnumRow {
  E value;
  const char* raw;
};

template <typename E>
std::optional<E> closedGraphEnum(std::span<const GraphEnumRow<E>> rows, const QString& text) {
  for (const auto& row : rows)
    if (text == QLatin1String(row.raw)) return row.value;
  return std::nullopt;
}

template <typename E>
QString closedGraphRaw(std::span<const GraphEnumRow<E>> rows, E value) {
  for (const auto& row : rows)
    if (row.value == value) return QString::fromLatin1(row.raw);
  return {};
}

template <typename E>
E decodeClosedGraphEnum(const basis::JsonDecoder& in, std::span<const GraphEnumRow<E>> rows) {
  const QString text = in.get<QString>();
  const std::optional<E> value = closedGraphEnum(rows, text);
  if (!value) in.fail(QStringLiteral("no case for \"%1\"").arg(text));
  return *value;
}

// An open enumeration: one of the plain cases, or `custom` with its text in lower case.
template <typename Case>
struct OpenGraphEnum {
  Case kind{};
  QString text; // only for the text case

  bool operator==(const OpenGraphEnum& other) const {
    return kind == other.kind && (kind != Case::custom || text == other.text);
  }
};

template <typename E>
E readOpenGraphEnum(std::span<const GraphEnumRow<decltype(E::kind)>> rows, const QString& text) {
  for (const auto& row : rows)
    if (text.compare(QLatin1String(row.raw), Qt::CaseInsensitive) == 0) return E{row.value, {}};
  return E{decltype(E::kind)::custom, text.toLower()};
}

template <typename E>
QString openGraphRaw(std::span<const GraphEnumRow<decltype(E::kind)>> rows, const E& value) {
  if (value.kind == decltype(E::kind)::custom) return value.text;
  return closedGraphRaw(rows, value.kind);
}

// Word-by-word capitalisation: first letter of each word upper case, the rest lower.
QString capitalizedGraphWords(const QString& text);

} // namespace zentact
