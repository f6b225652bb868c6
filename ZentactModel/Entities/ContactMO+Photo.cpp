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
#include <QPainter>
#include <QPainterPath>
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

// The placeholder pictures, drawn here: figures in a mid grey on a clear ground, 128 × 128
// pixels (64 points at twice the density), so nothing depends on a PDF reader. The
// caution picture is a yellow triangle with its mark.
QImage drawnPlaceholder(const QString& name) {
  QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QColor figure(142, 142, 147);
  painter.setBrush(figure);
  auto person = [&](qreal x, qreal y, qreal scale, bool shoulderDress) {
    painter.drawEllipse(QPointF(x, y), 18 * scale, 18 * scale);
    QPainterPath body;
    const qreal top = y + 24 * scale;
    if (shoulderDress) {
      body.moveTo(x - 16 * scale, top);
      body.lineTo(x + 16 * scale, top);
      body.lineTo(x + 36 * scale, top + 40 * scale);
      body.lineTo(x - 36 * scale, top + 40 * scale);
      body.closeSubpath();
    } else {
      body.addRoundedRect(QRectF(x - 34 * scale, top, 68 * scale, 44 * scale), 22 * scale, 22 * scale);
    }
    painter.drawPath(body);
  };
  if (name == QLatin1String("man.pdf")) {
    person(64, 42, 1, false);
  } else if (name == QLatin1String("woman.pdf")) {
    person(64, 42, 1, true);
  } else if (name == QLatin1String("other.pdf")) {
    painter.drawEllipse(QPointF(64, 42), 18, 18);
    painter.drawRoundedRect(QRectF(36, 66, 56, 44), 10, 10);
  } else if (name == QLatin1String("company.pdf")) {
    painter.drawRect(QRectF(34, 24, 60, 86));
    painter.setBrush(Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 3; ++column)
        painter.drawRect(QRectF(42 + column * 16, 32 + row * 16, 10, 10));
    painter.drawRect(QRectF(56, 94, 16, 16));
  } else if (name == QLatin1String("group.pdf")) {
    person(46, 48, 0.8, false);
    person(82, 48, 0.8, false);
  } else {
    painter.setBrush(QColor(255, 204, 0));
    QPainterPath triangle;
    triangle.moveTo(64, 14);
    triangle.lineTo(118, 110);
    triangle.lineTo(10, 110);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRoundedRect(QRectF(58, 44, 12, 38), 5, 5);
    painter.drawEllipse(QPointF(64, 95), 7, 7);
  }
  return image;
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
  // A picture the application ships under the name wins over the drawn one.
  const QImage shipped = resourceImage(name);
  return shipped.isNull() ? drawnPlaceholder(name) : shipped;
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
