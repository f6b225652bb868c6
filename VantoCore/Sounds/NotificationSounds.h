#pragma once
// The catalogue of alert sounds: twenty built-in sounds (raw values 1 to 20) and the
// system's default sound (0), each with its display title and sound file base name. The
// sound files (".caf") are resources of the application.
//
// Thread-safety: constants and pure functions; any thread.

#include <QString>
#include <QStringList>
#include <optional>

namespace zentact {

enum class NotificationSoundType : int {
  systemDefault = 0,
  chime,
  attention,
  question,
  deepSpace,
  welcome,
  doors,
  woodlands,
  tinkle,
  victory,
  finish,
  bicycle,
  dontForget,
  knockKnock,
  levelUp,
  marimba,
  surprise,
  itsTime,
  reminder,
  reward,
  softChime
};

namespace notification_sound {
// None outside 0...20.
std::optional<NotificationSoundType> fromRawValue(int rawValue);
// All cases in raw-value order.
QList<NotificationSoundType> allCases();
// "System Default" is looked up in the main bundle's strings; the others are fixed.
QString title(NotificationSoundType sound);
// The base name, with ".caf" when asked; empty for the system default either way.
QString fileName(NotificationSoundType sound, bool withExtension);
// The sound whose base name (or base name + ".caf") equals the text exactly; else the
// system default.
NotificationSoundType fromSoundFile(const QString& fileName);
} // namespace notification_sound

class NotificationsSounds {
public:
  // Titles of raw values 1...20, in order.
  static QStringList getAllFriendlySoundNames();
  static QStringList getAllSoundFiles(bool withExtension);
  static bool isBuiltInSound(const QString& fileName);
};

} // namespace zentact
