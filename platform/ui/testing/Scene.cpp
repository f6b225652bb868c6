#include "ui/testing/Scene.h"

#include "ui/testing/TestApplication.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstdlib>
#include <stdexcept>

namespace ui::testing {

namespace {

QRectF rectFrom(const QJsonValue& value, const char* what) {
  const QJsonArray a = value.toArray();
  if (a.size() != 4)
    throw std::runtime_error(std::string("screens file: ") + what + " needs [x, y, w, h]");
  return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

} // namespace

std::vector<Screen> loadScreensFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("screens file cannot be read: " + path.toStdString());
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error("screens file is no JSON object: " + path.toStdString());
  std::vector<Screen> screens;
  for (const QJsonValue& entry : doc.object().value(QLatin1String("screens")).toArray()) {
    const QJsonObject o = entry.toObject();
    const QRectF frame = rectFrom(o.value(QLatin1String("frame")), "frame");
    const QRectF visible = o.contains(QLatin1String("visibleFrame"))
                               ? rectFrom(o.value(QLatin1String("visibleFrame")), "visibleFrame")
                               : frame;
    screens.emplace_back(frame, visible, o.value(QLatin1String("scale")).toDouble(1),
                         o.value(QLatin1String("name")).toString());
  }
  return screens;
}

Scene::Scene()
    : Scene({Screen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 1, QStringLiteral("Test"))}) {
}

Scene::Scene(std::vector<Screen> screens) {
  ensureApplication();
  Screen::setScreens(std::move(screens));
  loop_ = std::make_unique<basis::TestLoop>();
}

Scene::~Scene() {
  loop_.reset();
  Screen::setScreens(std::nullopt);
}

QImage Scene::render(Window& window) {
  window.layoutIfNeeded();
  const double scale = window.backingScaleFactor();
  const QSizeF size = window.frame().size();
  QImage image(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  window.host()->render(&image);
  return image;
}

QImage Scene::render(View& view, double scale) {
  view.layoutSubtreeIfNeeded();
  return view.snapshot(scale);
}

QString Scene::screenshotFolder() {
  if (const char* dir = std::getenv("ZENTACT_SCREENSHOT_DIR")) return QString::fromLocal8Bit(dir);
  // Not under the test's home, which is removed when the program ends.
  return QDir::tempPath() + QStringLiteral("/zentact-screenshots");
}

namespace {
QString save(const QImage& image, const QString& name) {
  const QString folder = Scene::screenshotFolder();
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!image.save(path)) throw std::runtime_error("screenshot not written: " + path.toStdString());
  return path;
}
} // namespace

QString Scene::saveScreenshot(Window& window, const QString& name) {
  return save(render(window), name);
}

QString Scene::saveScreenshot(View& view, const QString& name) {
  return save(render(view, 2), name);
}

} // namespace ui::testing
