#include "CorvaneAppKit/Base/SoundPlayer.h"

#include "Kitwork/NSSound+Resource.h"
#include "ui/testing/Scene.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class RecordingOutput : public ui::SoundOutput {
public:
  bool start(const QString& path, const void* token) override {
    started.push_back(QFileInfo(path).completeBaseName());
    playing.insert(token);
    return true;
  }
  void stop(const void* token) override {
    if (playing.erase(token)) ++stops;
  }
  bool isPlaying(const void* token) const override { return playing.count(token) > 0; }
  std::vector<QString> started;
  std::set<const void*> playing;
  int stops = 0;
};

// Sounds from a theme folder of the test's own, played into a recorder.
class SoundPlayerTest : public ::testing::Test {
protected:
  SoundPlayerTest() : saved_(ui::Sound::themeFolders()) {
    for (const char* name : {"bell", "message", "my sound"})
      QFile(theme_.filePath(QLatin1String(name) + QStringLiteral(".oga")))
          .open(QIODevice::WriteOnly);
    ui::Sound::themeFolders() = {theme_.path()};
    ui::Sound::setOutput(output);
    SoundPlayer::shared().previewPlaySound(QStringLiteral("nothing")); // forget the last
  }
  ~SoundPlayerTest() override {
    ui::Sound::setOutput(nullptr);
    ui::Sound::themeFolders() = saved_;
  }
  ui::testing::Scene scene;
  std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();

private:
  QTemporaryDir theme_;
  std::vector<QString> saved_;
};

TEST_F(SoundPlayerTest, TheSameSoundWaitsTwoSecondsOthersDoNot) {
  auto& player = SoundPlayer::shared();
  EXPECT_TRUE(player.playSound(QStringLiteral("bell"), true, QString()));
  scene.advance(1);
  EXPECT_FALSE(player.playSound(QStringLiteral("bell"), true, QString()));
  EXPECT_EQ(output->playing.size(), 1u); // the first keeps playing
  EXPECT_TRUE(player.playSound(QStringLiteral("message"), true, QString()));
  EXPECT_EQ(output->stops, 1);
  scene.advance(1.5);
  EXPECT_TRUE(player.playSound(QStringLiteral("bell"), true, QString()));
  EXPECT_EQ(output->started, (std::vector<QString>{"bell", "message", "bell"}));
  player.previewPlaySound(QStringLiteral("bell"));
  EXPECT_EQ(output->started.size(), 4u);
}

TEST_F(SoundPlayerTest, DecodedNamesFallbacksAndEmptyNames) {
  auto& player = SoundPlayer::shared();
  EXPECT_FALSE(player.playSound(QString(), false, QString()));
  EXPECT_TRUE(player.playSound(QStringLiteral("my%20sound"), false, QString()));
  EXPECT_FALSE(player.playSound(QStringLiteral("my sound"), false, QString()));
  EXPECT_EQ(output->started.back(), QStringLiteral("my sound"));

  EXPECT_TRUE(player.playSound(QStringLiteral("missing"), false, QString()));
  EXPECT_EQ(output->started.size(), 1u);
  EXPECT_TRUE(player.playSound(QStringLiteral("missing"), false, QStringLiteral("message")));
  EXPECT_EQ(output->started.back(), QStringLiteral("message"));
  // The repeat rule holds for the name asked for.
  EXPECT_FALSE(player.playSound(QStringLiteral("missing"), false, QStringLiteral("message")));
  EXPECT_FALSE(SystemDNDDetector::shared().isSystemDNDActive());
}

TEST_F(SoundPlayerTest, WithoutAResourceTheThemesSoundOfTheBaseName) {
  // No resource of the name in the main bundle here: the theme's sound is used.
  EXPECT_EQ(QFileInfo(soundWithSystemOrResource(QStringLiteral("bell.caf"))->path()).fileName(),
            QStringLiteral("bell.oga"));
  EXPECT_EQ(soundWithSystemOrResource(QStringLiteral("../bell")), nullptr);
}

} // namespace
