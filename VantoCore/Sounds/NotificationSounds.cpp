#include "VantoCore/Sounds/NotificationSounds.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

namespace {

struct SoundRow {
  const char* title;
  const char* baseName;
};

// Indexed by raw value. Titles and file names differ for 16 and 17.
constexpr SoundRow kSounds[] = {
    {"System Default", ""},
    {"Chime", "Chime"},
    {"Attention", "Attention"},
    {"Question", "Question"},
    {"Deep Space", "DeepSpace"},
    {"Welcome", "Welcome"},
    {"Doors", "Doors"},
    {"Woodlands", "Woodlands"},
    {"Tinkle", "Tinkle"},
    {"Victory", "Victory"},
    {"Finish", "Finish"},
    {"Bicycle", "Bicycle"},
    {"Don't Forget", "DontForget"},
    {"Knock Knock", "KnockKnock"},
    {"Level Up", "LevelUp"},
    {"Marimba", "Marimba"},
    {"Surprise", "NewDay"},
    {"It's Time", "NewMessage"},
    {"Reminder", "Reminder"},
    {"Reward", "Reward"},
    {"Soft Chime", "SoftChime"},
};
constexpr int kSoundCount = static_cast<int>(std::size(kSounds));
const QString kExtension = QStringLiteral(".caf");

} // namespace

namespace notification_sound {

std::optional<NotificationSoundType> fromRawValue(int rawValue) {
  if (rawValue < 0 || rawValue >= kSoundCount) return std::nullopt;
  return static_cast<NotificationSoundType>(rawValue);
}

QList<NotificationSoundType> allCases() {
  QList<NotificationSoundType> cases;
  for (int raw = 0; raw < kSoundCount; ++raw) cases.append(static_cast<NotificationSoundType>(raw));
  return cases;
}

QString title(NotificationSoundType sound) {
  if (sound == NotificationSoundType::systemDefault)
    return basis::Bundle::main().localizedString(QStringLiteral("System Default"),
                                                 QStringLiteral("System Default"));
  return QString::fromUtf8(kSounds[static_cast<int>(sound)].title);
}

QString fileName(NotificationSoundType sound, bool withExtension) {
  const QString base = QString::fromLatin1(kSounds[static_cast<int>(sound)].baseName);
  if (base.isEmpty()) return base;
  return withExtension ? base + kExtension : base;
}

NotificationSoundType fromSoundFile(const QString& name) {
  if (name.isEmpty()) return NotificationSoundType::systemDefault;
  for (int raw = 1; raw < kSoundCount; ++raw) {
    const auto sound = static_cast<NotificationSoundType>(raw);
    if (fileName(sound, false) == name || fileName(sound, true) == name) return sound;
  }
  return NotificationSoundType::systemDefault;
}

} // namespace notification_sound

QStringList NotificationsSounds::getAllFriendlySoundNames() {
  QStringList titles;
  for (const auto sound : notification_sound::allCases())
    if (!notification_sound::fileName(sound, false).isEmpty())
      titles.append(notification_sound::title(sound));
  return titles;
}

QStringList NotificationsSounds::getAllSoundFiles(bool withExtension) {
  QStringList files;
  for (const auto sound : notification_sound::allCases())
    if (const QString file = notification_sound::fileName(sound, withExtension); !file.isEmpty())
      files.append(file);
  return files;
}

bool NotificationsSounds::isBuiltInSound(const QString& fileName) {
  return notification_sound::fromSoundFile(fileName) != NotificationSoundType::systemDefault;
}

} // namespace zentact
