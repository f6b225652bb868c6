#include "ui/sound/Sound.h"

#include "basis/bundle/Bundle.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <map>

namespace ui {
namespace {

const char* const kResourceTypes[] = {"caf", "wav", "mp3", "oga", "ogg"};
const char* const kThemeTypes[] = {"oga", "ogg", "wav"};

// One media player per playing sound, made on first play.
class MediaPlayerOutput : public SoundOutput {
public:
  bool start(const QString& path, const void* token) override {
    auto& entry = players_[token];
    if (!entry.player) {
      entry.audio = std::make_unique<QAudioOutput>();
      entry.player = std::make_unique<QMediaPlayer>();
      entry.player->setAudioOutput(entry.audio.get());
    }
    entry.player->setSource(QUrl::fromLocalFile(path));
    if (entry.player->error() != QMediaPlayer::NoError) return false;
    entry.player->play();
    return entry.player->error() == QMediaPlayer::NoError;
  }
  void stop(const void* token) override {
    const auto it = players_.find(token);
    if (it != players_.end()) players_.erase(it);
  }
  bool isPlaying(const void* token) const override {
    const auto it = players_.find(token);
    return it != players_.end() && it->second.player->playbackState() == QMediaPlayer::PlayingState;
  }

private:
  struct Entry {
    std::unique_ptr<QAudioOutput> audio;
    std::unique_ptr<QMediaPlayer> player;
  };
  std::map<const void*, Entry> players_;
};

std::shared_ptr<SoundOutput>& installedOutput() {
  static std::shared_ptr<SoundOutput> output;
  return output;
}

SoundOutput& output() {
  auto& installed = installedOutput();
  if (!installed) installed = std::make_shared<MediaPlayerOutput>();
  return *installed;
}

bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1String("..")) &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !QDir::isAbsolutePath(name);
}

} // namespace

std::vector<QString>& Sound::themeFolders() {
  static std::vector<QString> folders{QStringLiteral("/usr/share/sounds/freedesktop/stereo")};
  return folders;
}

void Sound::setOutput(std::shared_ptr<SoundOutput> output) {
  installedOutput() = std::move(output);
}

std::shared_ptr<Sound> Sound::named(const QString& name) {
  if (!isPlainName(name)) return nullptr;
  const QString base = QFileInfo(name).completeBaseName();
  for (const char* type : kResourceTypes) {
    if (const auto path = basis::Bundle::main().pathForResource(base, QLatin1String(type)))
      return fromFile(*path);
  }
  for (const QString& folder : themeFolders()) {
    for (const char* type : kThemeTypes) {
      if (auto sound =
              fromFile(folder + QLatin1Char('/') + base + QLatin1Char('.') + QLatin1String(type)))
        return sound;
    }
  }
  return nullptr;
}

std::shared_ptr<Sound> Sound::fromFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return nullptr;
  return std::shared_ptr<Sound>(new Sound(path));
}

Sound::~Sound() {
  if (installedOutput()) installedOutput()->stop(this);
}

bool Sound::play() {
  return output().start(path_, this);
}

void Sound::stop() {
  output().stop(this);
}

bool Sound::isPlaying() const {
  return output().isPlaying(this);
}

} // namespace ui
