#include "VantoCore/Utilities/DataCompression.h"

#include "basis/data/Compression.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace zentact {

std::optional<QByteArray> compressedData(const QByteArray& data, int level,
                                         qsizetype extraHeaderBytes) {
  if (static_cast<quint64>(data.size()) > std::numeric_limits<quint32>::max() ||
      extraHeaderBytes < 0)
    return std::nullopt;
  if (level != -1) level = std::clamp(level, 0, 9);
  QByteArray body;
  try {
    body = basis::zlibCompress(data, level);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
  QByteArray frame(extraHeaderBytes + 4, '\0');
  qToBigEndian(static_cast<quint32>(data.size()), frame.data() + extraHeaderBytes);
  frame += body;
  return frame;
}

std::optional<QByteArray> compressedDataWithFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
  return compressedData(file.readAll(), 9);
}

std::optional<QByteArray> uncompressedData(const QByteArray& frame) {
  if (frame.size() <= 4) return std::nullopt;
  const quint32 recorded = qFromBigEndian<quint32>(frame.constData());
  const qsizetype bodySize = frame.size() - 4;
  if (static_cast<quint64>(recorded) > static_cast<quint64>(bodySize) * kMaximumInflationRatio)
    return std::nullopt;
  try {
    return basis::zlibUncompress(QByteArrayView(frame).sliced(4), static_cast<qsizetype>(recorded));
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

bool writeUncompressedDataToFile(const QByteArray& frame, const QString& path) {
  if (path.isEmpty()) return false;
  const auto data = uncompressedData(frame);
  if (!data) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size()) return false;
  return file.commit();
}

bool compress(QByteArray& data) {
  auto frame = compressedData(data);
  if (!frame) return false;
  data = std::move(*frame);
  return true;
}

bool uncompress(QByteArray& data) {
  auto inflated = uncompressedData(data);
  if (!inflated) return false;
  data = std::move(*inflated);
  return true;
}

bool kernelModuleListingMatches(const QString& listing, const QStringList& names) {
  return std::any_of(names.begin(), names.end(), [&](const QString& name) {
    return !name.isEmpty() && listing.contains(name, Qt::CaseInsensitive);
  });
}

bool matchingKernelExtensions(const QStringList& names) {
  QFile modules(QStringLiteral("/proc/modules"));
  if (!modules.open(QIODevice::ReadOnly)) return false;
  return kernelModuleListingMatches(QString::fromLatin1(modules.readAll()), names);
}

} // namespace zentact
