#include "ui/events/CursorTheme.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace ui::detail {

namespace {

constexpr std::uint32_t kImageChunk = 0xfffd0002;
constexpr std::uint32_t kImageHeaderSize = 36;
constexpr std::uint32_t kMaxSide = 0x7fff;
constexpr int kMaxInheritanceDepth = 8;

QStringList searchPath() {
  const QByteArray env = qgetenv("XCURSOR_PATH");
  if (!env.isEmpty())
    return QString::fromLocal8Bit(env).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  const QString home = QDir::homePath();
  return {home + QStringLiteral("/.local/share/icons"), home + QStringLiteral("/.icons"),
          QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/share/pixmaps")};
}

// Reads a little-endian 32-bit word at offset; false when it lies outside the data.
bool word(const QByteArray& data, qsizetype offset, std::uint32_t& out) {
  if (offset < 0 || offset + 4 > data.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
  out = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
        std::uint32_t(p[3]) << 24;
  return true;
}

std::optional<ThemeCursor> readCursorFile(const QString& path, int size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  std::uint32_t headerSize = 0, count = 0;
  if (!data.startsWith("Xcur") || !word(data, 4, headerSize) || !word(data, 12, count))
    return std::nullopt;
  // The table of contents: type, nominal size, position of each chunk.
  std::optional<std::uint32_t> best;
  std::uint32_t bestSize = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const qsizetype entry = qsizetype(headerSize) + qsizetype(i) * 12;
    std::uint32_t type = 0, nominal = 0, position = 0;
    if (!word(data, entry, type) || !word(data, entry + 4, nominal) ||
        !word(data, entry + 8, position))
      return std::nullopt;
    if (type != kImageChunk) continue;
    const auto distance = [size](std::uint32_t n) { return std::abs(int(n) - size); };
    if (!best || distance(nominal) < distance(bestSize) ||
        (distance(nominal) == distance(bestSize) && nominal > bestSize)) {
      best = position;
      bestSize = nominal;
    }
  }
  if (!best) return std::nullopt;
  const qsizetype at = *best;
  std::uint32_t chunkHeader = 0, type = 0, width = 0, height = 0, xhot = 0, yhot = 0;
  if (!word(data, at, chunkHeader) || !word(data, at + 4, type) || type != kImageChunk ||
      chunkHeader < kImageHeaderSize || !word(data, at + 16, width) ||
      !word(data, at + 20, height) || !word(data, at + 24, xhot) || !word(data, at + 28, yhot))
    return std::nullopt;
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || xhot >= width ||
      yhot >= height)
    return std::nullopt;
  const qsizetype pixels = at + chunkHeader;
  if (pixels + qsizetype(width) * height * 4 > data.size()) return std::nullopt;
  QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
  for (std::uint32_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t argb = 0;
      word(data, pixels + (qsizetype(y) * width + x) * 4, argb);
      line[x] = argb;
    }
  }
  return ThemeCursor{std::move(image), QPoint(int(xhot), int(yhot))};
}

std::optional<ThemeCursor> loadFromTheme(const QString& theme, const QString& name, int size,
                                         const QStringList& path, std::set<QString>& seen,
                                         int depth) {
  if (depth > kMaxInheritanceDepth || !seen.insert(theme).second) return std::nullopt;
  QStringList inherited;
  for (const QString& dir : path) {
    const QString themeDir = dir + QLatin1Char('/') + theme;
    if (auto cursor = readCursorFile(themeDir + QStringLiteral("/cursors/") + name, size))
      return cursor;
    const QString index = themeDir + QStringLiteral("/index.theme");
    if (QFile::exists(index)) {
      QSettings settings(index, QSettings::IniFormat);
      inherited += settings.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
    }
  }
  for (const QString& parent : inherited)
    if (auto cursor = loadFromTheme(parent.trimmed(), name, size, path, seen, depth + 1))
      return cursor;
  return std::nullopt;
}

} // namespace

std::optional<ThemeCursor> loadThemeCursor(const QString& name, int size) {
  // A name is one file in the theme's cursor folder.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
    return std::nullopt;
  QString theme = QString::fromLocal8Bit(qgetenv("XCURSOR_THEME"));
  if (theme.isEmpty() || theme.contains(QLatin1Char('/'))) theme = QStringLiteral("default");
  std::set<QString> seen;
  return loadFromTheme(theme, name, size, searchPath(), seen, 0);
}

int themeCursorSize() {
  bool ok = false;
  const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
  return ok && size > 0 ? size : 24;
}

} // namespace ui::detail
