#pragma once
// Unpacking a downloaded zip archive, and opening a legacy installer package, each behind
// the small interface the installer coordinator calls. Neither throws: a failure is false.

#include <QString>

#include <memory>

namespace os {
class Workspace;
}

namespace zentact {

enum class VantoUpdateUnzipOutcome {
  unpacked,
  failed, // unreadable archive, unwritable destination
  unsafe, // an entry would land outside the destination or link out of it: the archive is invalid
};

class VantoUpdateArchiveUnzipping {
public:
  virtual ~VantoUpdateArchiveUnzipping() = default;
  // True only when the whole archive was unpacked into the destination.
  virtual bool unzip(const QString& archivePath, const QString& destinationPath) = 0;
};

// libarchive with its secure-extraction flags (no "..", no absolute paths, nothing written
// through a link), permissions and links restored; links whose targets leave the
// destination and hard links are refused. Blocks the calling thread.
class VantoUpdateSystemUnzipper final : public VantoUpdateArchiveUnzipping {
public:
  bool unzip(const QString& archivePath, const QString& destinationPath) override;
  // The same with the reason of a refusal, so the caller can tell an unsafe archive.
  static VantoUpdateUnzipOutcome unzipWithOutcome(const QString& archivePath,
                                                  const QString& destinationPath);
};

class VantoUpdateInstallerLaunching {
public:
  virtual ~VantoUpdateInstallerLaunching() = default;
  virtual bool openInstaller(const QString& path) = 0;
};

// Opens the package with the application the desktop assigns to its type.
class VantoUpdateWorkspaceInstallerLauncher final : public VantoUpdateInstallerLaunching {
public:
  explicit VantoUpdateWorkspaceInstallerLauncher(std::shared_ptr<os::Workspace> workspace);
  bool openInstaller(const QString& path) override;

private:
  std::shared_ptr<os::Workspace> workspace_;
};

} // namespace zentact
