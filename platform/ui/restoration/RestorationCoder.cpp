#include "ui/restoration/RestorationCoder.h"

#include <memory>

namespace ui {

namespace {

const QString kUrlClass = QStringLiteral("NSURL");

// Made before the first coder uses the shared registry.
const basis::ArchiveRegistry& registry() {
  static basis::ArchiveRegistry& shared = []() -> basis::ArchiveRegistry& {
    auto& registry = basis::ArchiveRegistry::shared();
    registry.registerClass<basis::Url>(
        kUrlClass, {},
        // Written resolved, without a base: the archiver tells objects apart by
        // address, and a base made here for the moment could share one with another.
        [](const basis::Url& url, basis::KeyedArchiver& archiver) {
          archiver.encodeObject(QStringLiteral("NS.base"), std::shared_ptr<basis::Url>());
          archiver.encodeString(QStringLiteral("NS.relative"), url.absoluteString());
        },
        [](basis::KeyedUnarchiver& unarchiver) {
          const auto base = unarchiver.decodeObject<basis::Url>(QStringLiteral("NS.base"));
          const auto relative = unarchiver.decodeString(QStringLiteral("NS.relative"));
          const auto url = relative ? basis::Url::fromString(
                                          *relative, base ? std::optional(*base) : std::nullopt)
                                    : std::nullopt;
          if (!url)
            throw basis::ArchiveException(QStringLiteral("an archived URL holds no valid URL"));
          return std::make_shared<basis::Url>(*url);
        });
    return registry;
  }();
  return shared;
}

} // namespace

RestorationEncoder::RestorationEncoder() : archiver_(registry()) {}

void RestorationEncoder::encodeUrls(const QString& key, const QList<basis::Url>& urls) {
  QList<std::shared_ptr<basis::Url>> objects;
  for (const auto& url : urls) objects.append(std::make_shared<basis::Url>(url));
  archiver_.encodeObjects(key, objects);
  // The archiver knows objects by address: kept alive, no later URL can take one over.
  encoded_.append(objects);
}

RestorationDecoder::RestorationDecoder(const QByteArray& data)
    : unarchiver_(data, {kUrlClass}, registry()) {}

QList<basis::Url> RestorationDecoder::decodeUrls(const QString& key) {
  QList<basis::Url> urls;
  for (const auto& url : unarchiver_.decodeObjects<basis::Url>(key)) urls.append(*url);
  return urls;
}

QString RestorationDecoder::decodeString(const QString& key) {
  if (!unarchiver_.containsValue(key)) return QString();
  try {
    return unarchiver_.decodeString(key).value_or(QString());
  } catch (const basis::ArchiveException&) {
    return QString();
  }
}

} // namespace ui
