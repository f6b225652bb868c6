#include "updater/installer/Unzipper.h"

#include "os/Workspace.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace zentact {
namespace {

using ReadPtr = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WritePtr = std::unique_ptr<archive, decltype(&archive_write_free)>;

bool pathStaysInside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute()) return false;
  const fs::path normal = relative.lexically_normal();
  return !normal.empty() && *normal.begin() != "..";
}

} // namespace

VantoUpdateUnzipOutcome VantoUpdateSystemUnzipper::unzipWithOutcome(
    const QString& archivePath, const QString& destinationPath) {
  using O = VantoUpdateUnzipOutcome;
  const QDir destination(destinationPath);
  if (!destination.exists() && !QDir().mkpath(destinationPath)) return O::failed;
  ReadPtr reader(archive_read_new(), archive_read_free);
  archive_read_support_format_zip(reader.get());
  archive_read_support_filter_all(reader.get());
  if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(),
                                 1 << 16) != ARCHIVE_OK)
    return O::failed;
  WritePtr writer(archive_write_disk_new(), archive_write_free);
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  archive_write_disk_set_standard_lookup(writer.get());
  // Entries are written at the canonical destination plus their checked relative names,
  // so no link among the destination's own ancestors trips the secure-link check.
  const fs::path root = QFile::encodeName(QDir(destinationPath).canonicalPath()).toStdString();
  if (root.empty()) return O::failed;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return O::failed;
    const char* name = archive_entry_pathname(entry);
    if (!name || !pathStaysInside(name)) return O::unsafe;
    if (archive_entry_hardlink(entry)) return O::unsafe;
    if (const char* target = archive_entry_symlink(entry)) {
      if (!pathStaysInside(fs::path(name).parent_path() / target)) return O::unsafe;
    }
    // Ownership stays the unpacking user's: never restore owners named by the archive.
    archive_entry_set_pathname(entry, (root / name).c_str());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return O::unsafe;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int r;
    while ((r = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK)
      if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
        return O::failed;
    if (r != ARCHIVE_EOF) return O::failed;
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return O::failed;
  }
  return archive_write_close(writer.get()) == ARCHIVE_OK ? O::unpacked : O::failed;
}

bool VantoUpdateSystemUnzipper::unzip(const QString& archivePath, const QString& destinationPath) {
  return unzipWithOutcome(archivePath, destinationPath) == VantoUpdateUnzipOutcome::unpacked;
}

VantoUpdateWorkspaceInstallerLauncher::VantoUpdateWorkspaceInstallerLauncher(
    std::shared_ptr<os::Workspace> workspace)
    : workspace_(std::move(workspace)) {}

bool VantoUpdateWorkspaceInstallerLauncher::openInstaller(const QString& path) {
  return workspace_ && workspace_->openURL(basis::Url::fromFilePath(path));
}

} // namespace zentact
