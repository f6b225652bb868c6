#include "net/http/HTTPHeaders.h"

namespace net {

bool isHTTPTokenChar(QChar c) {
  if (c.unicode() <= 32 || c.unicode() >= 127) return false;
  return !QStringLiteral("()<>@,;:\\\"/[]?={}").contains(c);
}

bool isHTTPToken(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!isHTTPTokenChar(c)) return false;
  return true;
}

namespace {
bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

HTTPHeaders::HTTPHeaders(std::initializer_list<Field> fields) {
  for (const auto& [name, value] : fields) add(name, value);
}

void HTTPHeaders::set(const QString& name, const QString& value) {
  qsizetype first = -1;
  for (qsizetype i = 0; i < fields_.size();) {
    if (!sameName(fields_[i].first, name)) {
      ++i;
    } else if (first < 0) {
      first = i++;
    } else {
      fields_.removeAt(i); // a request holds one line per name
    }
  }
  if (first >= 0)
    fields_[first].second = value;
  else
    fields_.append({name, value});
}

void HTTPHeaders::append(const QString& name, const QString& value) {
  for (auto& field : fields_) {
    if (sameName(field.first, name)) {
      field.second += QLatin1Char(',') + value;
      return;
    }
  }
  fields_.append({name, value});
}

void HTTPHeaders::add(const QString& name, const QString& value) {
  fields_.append({name, value});
}

void HTTPHeaders::remove(const QString& name) {
  fields_.removeIf([&](const Field& f) { return sameName(f.first, name); });
}

std::optional<QString> HTTPHeaders::value(const QString& name) const {
  std::optional<QString> joined;
  for (const auto& [n, v] : fields_) {
    if (!sameName(n, name)) continue;
    if (joined)
      *joined += QStringLiteral(", ") + v;
    else
      joined = v;
  }
  return joined;
}

QList<QString> HTTPHeaders::values(const QString& name) const {
  QList<QString> out;
  for (const auto& [n, v] : fields_)
    if (sameName(n, name)) out.append(v);
  return out;
}

bool HTTPHeaders::contains(const QString& name) const {
  for (const auto& field : fields_)
    if (sameName(field.first, name)) return true;
  return false;
}

} // namespace net
