#pragma once
// net::HTTPHeaders: the header fields of a request or a response.
//
// Names compare without regard to ASCII case and keep the spelling they were first
// given. A request's headers hold one value per name: set() replaces it, append()
// joins another value to it with ",". A response keeps every field line as received
// (Set-Cookie lines cannot be joined), in order; value() joins the lines of one name
// with ", ".
//
// Thread-safety: a value type; distinct objects may be used on distinct threads.

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace net {

// A character of an HTTP token (method, field name, scheme): visible ASCII except
// the separators of RFC 9110 section 5.6.2.
bool isHTTPTokenChar(QChar c);
// A non-empty run of token characters.
bool isHTTPToken(const QString& text);

class HTTPHeaders {
public:
  using Field = std::pair<QString, QString>;

  HTTPHeaders() = default;
  HTTPHeaders(std::initializer_list<Field> fields);

  // Replaces every field of this name by one with the value.
  void set(const QString& name, const QString& value);
  // Adds the value to the field of this name, joined with ","; a new field when absent.
  void append(const QString& name, const QString& value);
  // Adds a separate field line (responses).
  void add(const QString& name, const QString& value);
  void remove(const QString& name);

  // The values of every field of this name, joined with ", "; none when absent.
  std::optional<QString> value(const QString& name) const;
  // Each field line's value of this name, in order.
  QList<QString> values(const QString& name) const;
  bool contains(const QString& name) const;

  const QList<Field>& fields() const { return fields_; }
  bool isEmpty() const { return fields_.isEmpty(); }

  bool operator==(const HTTPHeaders&) const = default;

private:
  QList<Field> fields_;
};

} // namespace net
