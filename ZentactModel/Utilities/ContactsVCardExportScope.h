#pragma once
// What one card contributes to an automation export: the fields, attachments, tags and
// notes to write instead of the card's own, and the names written for related-name fields.
// Set on a vCard reader before one generation call; the call clears it.

#include "basis/values/AttributedString.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class FieldDataMO;
class ContactAttachmentExtraMO;

class ContactsVCardExportScope {
public:
  using RelatedNameResolver = std::function<std::optional<QString>(const FieldDataMO&)>;

  QList<std::shared_ptr<FieldDataMO>> fields;
  QList<std::shared_ptr<ContactAttachmentExtraMO>> attachments;
  QStringList tags;
  std::optional<basis::AttributedString> notes;
  // None when no resolver is set.
  RelatedNameResolver relatedNameResolver;

  std::optional<QString> relatedNameFor(const FieldDataMO& field) const {
    return relatedNameResolver ? relatedNameResolver(field) : std::nullopt;
  }
};

} // namespace zentact
