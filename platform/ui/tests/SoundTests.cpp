// Sounds by name: the application's resources, then the freedesktop theme; names that
// are paths find nothing; playing goes through the installed output.
#include "ui/sound/Sound.h"
#include "ui/testing/Scene.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

namespace {

using namespace ui;

class RecordingOutput : public SoundOutput {
public:
  bool start(const QString& path, const void* token) override {
    started.push_back(path);
    playing.insert(token);
    return true;
  }
  void stop(const void* token) override { playing.erase(token); }
  bool isPlaying(const void* token) const override { return playing.count(token) > 0; }
  std::vector<QString> started;
  std::set<const void*> playing;
};

TEST(Sound, NamedSoundsComeFromTheThemeAndPathsFindNothing) {
  ui::testing::Scene scene;
  QTemporaryDir theme;
  QFile(theme.filePath(QStringLiteral("bell.oga"))).open(QIODevice::WriteOnly);
  const auto saved = Sound::themeFolders();
  Sound::themeFolders() = {theme.path()};
  const auto bell = Sound::named(QStringLiteral("bell"));
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->path(), theme.filePath(QStringLiteral("bell.oga")));
  EXPECT_NE(Sound::named(QStringLiteral("bell.wav")), nullptr); // the base name counts
  for (const char* name : {"", "nothing", "../bell", "stereo/bell", "/tmp/bell"})
    EXPECT_EQ(Sound::named(QLatin1String(name)), nullptr) << name;

  auto output = std::make_shared<RecordingOutput>();
  Sound::setOutput(output);
  EXPECT_TRUE(bell->play());
  EXPECT_TRUE(bell->isPlaying());
  bell->stop();
  EXPECT_FALSE(bell->isPlaying());
  EXPECT_EQ(output->started, std::vector<QString>{bell->path()});
  Sound::setOutput(nullptr);
  Sound::themeFolders() = saved;
}

} // namespace
