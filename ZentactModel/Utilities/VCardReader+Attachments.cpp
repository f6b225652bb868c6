// Reading file content (photos, logos, sounds, keys and other attached files) from a
// vCard into attachment records of the card.

#include "VCardReader.h"

#include "VantoCore/Utilities/MiscCategories+Links.h"
#include "Vcardine/values/VCardTextValue.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/DefaultsAndFiles.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace zentact {

using vcard::VCardProperty;

namespace {

std::optional<QString> firstValue(const VCardProperty& p, const QString& name) {
  if (auto parameter = p.parameterWithName(name))
    if (!parameter->values().isEmpty()) return parameter->firstValue();
  return std::nullopt;
}

bool isBase64Encoding(const QString& encoding) {
  return encoding.compare(QStringLiteral("b"), Qt::CaseInsensitive) == 0 ||
         encoding.compare(QStringLiteral("base64"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> extensionForMIMEType(const QString& mimeType) {
  const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
  if (!type.isValid() || type.preferredSuffix().isEmpty()) return std::nullopt;
  return type.preferredSuffix();
}

QString baseNameForType(std::uint64_t type) {
  switch (type) {
    case 1:
      return QStringLiteral("Photo");
    case 2:
      return QStringLiteral("Logo");
    case 3:
      return QStringLiteral("Sound");
    case 4:
      return QStringLiteral("Key");
    default:
      return QStringLiteral("File");
  }
}

} // namespace

void VCardReader::processPhoto(const VCardProperty& p) {
  addAttachmentOfType(1, p, m_usingContext);
}
void VCardReader::processLogo(const VCardProperty& p) {
  addAttachmentOfType(2, p, m_usingContext);
}
void VCardReader::processSound(const VCardProperty& p) {
  addAttachmentOfType(3, p, m_usingContext);
}
void VCardReader::processXOstrelAttach(const VCardProperty& p) {
  addAttachmentOfType(0, p, m_usingContext);
}

std::optional<QString> VCardReader::photoImageHashFromABCropRect(
    const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  QString cleaned = *text;
  cleaned.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  if (!cleaned.contains(u'&')) return std::nullopt;
  const QString last = cleaned.section(u'&', -1);
  return last.isEmpty() ? std::nullopt : std::optional<QString>(last);
}

std::optional<QByteArray> VCardReader::inlineAttachmentDataForProperty(
    const VCardProperty& p, std::optional<QString>* preferredExtension) {
  const QString text = p.textValue();
  if (text.isEmpty()) return std::nullopt;
  QString payload;
  std::optional<QString> mimeType, extension;
  if (text.startsWith(QStringLiteral("data:"))) {
    const qsizetype semicolon = text.indexOf(u';');
    const qsizetype comma = semicolon < 0 ? -1 : text.indexOf(u',', semicolon + 1);
    if (comma < 0) return std::nullopt;
    if (text.mid(semicolon + 1, comma - semicolon - 1)
            .compare(QStringLiteral("base64"), Qt::CaseInsensitive) != 0)
      return std::nullopt;
    mimeType = text.mid(5, semicolon - 5);
    payload = text.mid(comma + 1);
  } else {
    const auto encoding = firstValue(p, QStringLiteral("ENCODING"));
    if (encoding && !isBase64Encoding(*encoding)) return std::nullopt;
    payload = text;
    if (const auto type = firstValue(p, QStringLiteral("TYPE"))) {
      if (type->contains(u'/'))
        mimeType = *type;
      else
        extension = type->toLower();
    }
  }
  if (preferredExtension)
    *preferredExtension = mimeType ? extensionForMIMEType(*mimeType) : extension;
  // Folded base64 of older cards keeps its blanks and line breaks after unfolding.
  payload.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
  for (const QChar c : payload)
    if (c.unicode() > 0x7F) return std::nullopt;
  return dataFromBase64DecodingOfASCIIString(payload.toLatin1());
}

std::shared_ptr<ContactAttachmentExtraMO> VCardReader::addAttachmentOfType(
    std::uint64_t type, const VCardProperty& p, const store::ManagedObjectContextPtr& context) {
  const std::optional<QString> crop = firstValue(p, QStringLiteral("X-ABCROP-RECTANGLE"));
  const QString text = p.textValue();
  const bool uri = dynamic_cast<const vcard::VCardURIValue*>(p.value().get()) != nullptr;
  std::shared_ptr<ContactAttachmentExtraMO> attachment;

  if ((uri || text.startsWith(QStringLiteral("http"))) && isURL(text)) {
    const auto owner = m_contact->owningServiceIfSyncInProgress(isSyncing);
    attachment = ExtraDataMO::externalResourceAttachmentFromURL(
        text, m_contact, !owner, false, context, isSyncing, preparingImportSnapshot);
    if (!attachment) return nullptr;
    const QString localFileModTime = FileAttachmentExtraAttribute::localFileModTime();
    if ((type == 1 || type == 2) && !preparingImportSnapshot) {
      const auto before = photoImageHashFromABCropRect(
          stringValue(*attachment, FileAttachmentExtraAttribute::note()));
      const auto after = photoImageHashFromABCropRect(crop);
      if (before && after && *before != *after) {
        // Cropped again elsewhere: the cached picture is stale.
        if (const auto path = attachment->pathForAttachmentByExpandingResourceURLs(false))
          QFile::remove(*path);
        attachment->setValue(localFileModTime, basis::Value());
        attachment->setValue(FileAttachmentExtraAttribute::localOwnerModTime(), basis::Value());
        logDetailed([&] {
          return QStringLiteral("setContact: detected updated photo hash (") + *before +
                 QStringLiteral(" -> ") + *after + QStringLiteral("), invalidated cached file: ") +
                 text;
        });
      }
    }
    if (!preparingImportSnapshot) {
      const auto local = dateValue(*attachment, localFileModTime);
      const auto modified = dateValue(*attachment, FileAttachmentExtraAttribute::fileModTime());
      if (!local || !modified || *local != *modified) {
        if (!owner) {
          attachment->downloadGlobalFileIfNeeded();
          logDetailed(
              [&] { return QStringLiteral("setContact: will download global file: ") + text; });
        } else if (m_contact->autoFetchAttachments()) {
          attachment->setObject(FileAttachmentExtraAttribute::needsToBeFetched(), owner);
          logDetailed([&] { return QStringLiteral("setContact: will auto-fetch file: ") + text; });
        } else {
          logDetailed([&] {
            return QStringLiteral(
                       "setContact: attachment will not be fetched, auto fetch is off: ") +
                   text;
          });
        }
      }
    }
  } else {
    if (text.isEmpty()) return nullptr;
    std::optional<QString> decodedExtension;
    const auto data = inlineAttachmentDataForProperty(p, &decodedExtension);
    if (!data) return nullptr;
    const QString size = QString::number(data->size());
    QString name;
    if (const auto given = firstValue(p, QStringLiteral("X-FILENAME"))) {
      const QFileInfo info(*given);
      const QString extension = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
      name = info.completeBaseName() + u'-' + size + u'.' + extension;
    } else {
      name = baseNameForType(type) + u'-' + size + u'.' +
             decodedExtension.value_or(QStringLiteral("jpg"));
    }
    const auto temporary = FileNameHelpers::uniqueTemporaryPath(name);
    if (!temporary) return nullptr;
    QFile file(*temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size()) {
      file.remove();
      return nullptr;
    }
    file.close();
    attachment = ExtraDataMO::findOrCreateLocalAttachmentAtPath(*temporary, m_contact, false, false,
                                                                context, isSyncing);
    QFile::remove(*temporary);
    if (!attachment) return nullptr;
  }

  attachment->setAttachmentTypeInt(type);
  if (!attachment->uid()) attachment->assignUID();
  m_attachmentsToCollect.removeAll(attachment);
  attachment->setValue(FileAttachmentExtraAttribute::note(),
                       crop ? basis::Value(*crop) : basis::Value());
  return attachment;
}

} // namespace zentact
