#pragma once
// ui::Sound: a short sound by name, played through the process's sound output.
//
// Names: a sound of the application's resources (the main bundle's "<name>.<type>" for
// the types caf, wav, mp3, oga, ogg) first, else the freedesktop sound theme's sound of
// that name. A name with "..", a path separator or an absolute path finds no sound, so
// outside input cannot reach other files.
//
// The output plays one file at a time per sound. The default output is Qt Multimedia's
// media player; tests install a recording output instead. Main thread only.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ui {

// What plays sound files: Qt Multimedia, or a recorder in tests.
class SoundOutput {
public:
  virtual ~SoundOutput() = default;
  // Starts the file; false when it cannot be played. `token` tells the sounds apart.
  virtual bool start(const QString& path, const void* token) = 0;
  virtual void stop(const void* token) = 0;
  virtual bool isPlaying(const void* token) const = 0;
};

class Sound {
public:
  // The resource or theme sound of that name; none when there is none or the name is not
  // a plain name.
  static std::shared_ptr<Sound> named(const QString& name);
  // A sound file; none when the file does not exist.
  static std::shared_ptr<Sound> fromFile(const QString& path);
  // The freedesktop sound theme folders searched for named sounds.
  static std::vector<QString>& themeFolders();
  // The output every sound plays through (none goes back to Qt Multimedia's).
  static void setOutput(std::shared_ptr<SoundOutput> output);

  ~Sound();
  const QString& path() const { return path_; }
  // Starts the sound; false when the output cannot play it.
  bool play();
  void stop();
  bool isPlaying() const;

private:
  explicit Sound(QString path) : path_(std::move(path)) {}
  QString path_;
};

} // namespace ui
