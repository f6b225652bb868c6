// ContactMO: the card's photo, and the drawn placeholder of a card without one.

#include "ContactMO.h"

#include "VantoCore/Utilities/ColorValues.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Shared/Utilities/ContactPhotoStyleKit.h"
#include "ZentactModel/Shared/Utilities/DefaultsAndFiles.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Tags/TagManager.h"
#include "ZentactModel/Utilities/ContactNameFormatter.h"
#include "basis/bundle/Bundle.h"
#include "basis/text/Collator.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QMimeDatabase>

#include <mutex>

namespace zentact {

namespace {

constexpr qint64 kLargestCachedArea = 16384;
constexpr int kRoundedSide = 34;
constexpr double kRingWidth = 2.5;

// Process-wide cache of small photos by resolved path; big photos are read each time.
class PhotoCache {
public:
  std::optional<QImage> find(const QString& path) {
    std::lock_guard lock(mutex_);
    const auto it = images_.constFind(path);
    return it == images_.constEnd() ? std::nullopt : std::optional<QImage>(*it);
  }
  void insert(const QString& path, const QImage& image) {
    std::lock_guard lock(mutex_);
    images_.insert(path, image);
  }

private:
  std::mutex mutex_;
  QHash<QString, QImage> images_;
};

PhotoCache& photoCache() {
  static PhotoCache cache;
  return cache;
}

// The text colour of labels in the light appearance; the model has no appearance.
QColor systemLabelColor() {
  return QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor blended(const QColor& from, double fraction, const QColor& to) {
  auto mix = [fraction](float a, float b) { return float(a * (1 - fraction) + b * fraction); };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                          mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

bool namesKnownNonImageType(const QString& extension) {
  const QList<QMimeType> types =
      QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
  return !types.isEmpty() && !types.front().name().startsWith(QLatin1String("image/"));
}

QImage resourceImage(const QString& name) {
  const auto path = basis::Bundle::main().pathForResource(name);
  return path ? QImage(*path) : QImage();
}

} // namespace

std::optional<QColor> ContactMO::tagColorMerged(bool merged) {
  const QHash<QString, QColor> colors = TagManager::shared().tagColorDict();
  if (colors.isEmpty()) return std::nullopt;
  const auto collator = basis::Collator::caseAndDiacriticInsensitive(QLocale().name());
  for (const QString& key : {ContactAttribute::localTags(), ContactAttribute::tags()}) {
    std::optional<QString> chosen;
    for (const QString& name : compositeTagListValueForKey(key, merged).value_or(QStringList()))
      if (colors.contains(name) && (!chosen || collator.lessThan(name, *chosen))) chosen = name;
    if (chosen) return colors.value(*chosen);
  }
  return std::nullopt;
}

AttachmentPtr ContactMO::graphicAttachment() {
  for (const auto& attachment : attachmentExtras()) {
    const auto name = attachment->fileName() ? attachment->fileName() : attachment->externalURL();
    if (!name) continue;
    const QString extension = QFileInfo(*name).suffix().toLower();
    if (extension.isEmpty()) continue;
    if (extension == u"emoji" || FileNameHelpers::isImageFileType(QStringLiteral("x.") + extension))
      return attachment;
  }
  return nullptr;
}

QImage ContactMO::contactImageMerged(bool merged) {
  const auto attachment = photoAttachmentMerged(merged);
  if (!attachment) return QImage();
  const auto path = attachment->pathForAttachmentByExpandingResourceURLs(true);
  if (!path) return QImage();
  if (auto cached = photoCache().find(*path)) return *cached;
  QImage image;
  if (QFileInfo(*path).isAbsolute()) {
    const QString extension = QFileInfo(*path).suffix().toLower();
    if (!extension.isEmpty() && namesKnownNonImageType(extension)) {
      QFile file(*path);
      if (file.open(QIODevice::ReadOnly))
        image = QImage::fromData(file.readAll());
      else
        logError([&] {
          return QStringLiteral("contactImageMerged: ") + *path +
                 QStringLiteral(" - data load failed: ") + file.errorString();
        });
    } else {
      image = QImage(*path);
    }
  } else {
    image = resourceImage(*path);
  }
  if (image.isNull()) {
    logError([&] {
      return QStringLiteral("contactImageMerged: ") + *path +
             QStringLiteral(" - image load failed");
    });
    return QImage();
  }
  if (qint64(image.width()) * image.height() <= kLargestCachedArea)
    photoCache().insert(*path, image);
  return image;
}

QImage ContactMO::placeholderImage(bool merged) {
  const long long type = anyIntegerValueForKey(QStringLiteral("contactType"), merged);
  QString name;
  if (type == 0) {
    const long long gender = anyIntegerValueForKey(QStringLiteral("gender"), merged);
    name = gender <= 1   ? QStringLiteral("man.pdf")
           : gender == 2 ? QStringLiteral("woman.pdf")
                         : QStringLiteral("other.pdf");
  } else if (type == 1) {
    name = QStringLiteral("company.pdf");
  } else if (type == 2) {
    name = QStringLiteral("group.pdf");
  } else {
    name = QStringLiteral("caution.pdf");
  }
  return resourceImage(name);
}

QImage ContactMO::contactOrPlaceholderImageMerged(bool merged) {
  QImage image = contactImageMerged(merged);
  return image.isNull() ? placeholderImage(merged) : image;
}

ContactPhotoPlaceholderStyle ContactMO::contactPhotoPlaceholderStyleMerged(bool merged) {
  ContactPhotoPlaceholderStyle style;
  const auto mirror = realSyncableInfo();
  const auto book = mirror ? mirror->parentContainer() : nullptr;
  if (const auto tag = tagColorMerged(merged)) {
    style.ringColorRGB = rgbIntFromColor(*tag);
  } else if (book) {
    if (const std::uint32_t rgb = rgbIntFromColor(book->localColorAsColor()); rgb != 0)
      style.ringColorRGB = rgb;
  }
  const long long type = anyIntegerValueForKey(QStringLiteral("contactType"), merged);
  if (type == 0 || (type >= 3 && type <= 6))
    style.abbreviation = ContactNameFormatter(*this, merged)
                             .abbreviation(false, Preferences::defaultNameOrder())
                             .value_or(QString());
  style.isCompany = type == 1;
  style.isPersonGroup = type == 2;
  return style;
}

QImage ContactMO::roundedContactOrPlaceholderImageMerged(bool merged) {
  const ContactPhotoPlaceholderStyle style = contactPhotoPlaceholderStyleMerged(merged);
  const QColor ring =
      style.ringColorRGB ? colorFromRGBInt(*style.ringColorRGB) : systemLabelColor();
  const QColor grey = QColor::fromRgbF(0.76864797f, 0.76861495f, 0.7772375f, 1.0f);
  ContactPhotoStyleKit::Options options;
  options.bgColor = blended(ring, 0.85, grey);
  options.ringColor = ring;
  options.textColor = Qt::white;
  options.ringSize = kRingWidth;
  const QImage photo = contactImageMerged(merged);
  if (!photo.isNull()) {
    options.photo = photo;
  } else {
    options.showRinged = true;
    options.abbreviation = style.abbreviation;
    options.isCompany = style.isCompany;
    options.isPersonGroup = style.isPersonGroup;
  }
  return ContactPhotoStyleKit::imageOfContactPhoto(QSize(kRoundedSide, kRoundedSide), options);
}

} // namespace zentact
