#include "ui/panels/OpenPanel.h"

#include "basis/core/Error.h"
#include "ui/panels/PanelDialog.h"

namespace ui {

namespace {
QString wildcardEscaped(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    if (c == u'*' || c == u'?' || c == u'[')
      escaped += u'[' + QString(c) + u']';
    else
      escaped += c;
  }
  return escaped;
}
} // namespace

OpenPanel::OpenPanel() : SavePanel(Opening{}) {}

void OpenPanel::setAllowsMultipleSelection(bool allows) {
  multiple_ = allows;
}

void OpenPanel::setCanChooseFiles(bool can) {
  canChooseFiles_ = can;
}

void OpenPanel::setCanChooseDirectories(bool can) {
  canChooseDirectories_ = can;
}

void OpenPanel::setAllowedFileExtensions(const QStringList& extensions) {
  QStringList patterns;
  for (const QString& extension : extensions)
    if (!extension.isEmpty()) patterns.append(u"*."_qs + wildcardEscaped(extension));
  dialog().setNameFilter(patterns.isEmpty() ? QString() : patterns.join(u' '));
}

int OpenPanel::runModal() {
  if (!canChooseFiles_ && !canChooseDirectories_)
    throw basis::Exception(
        QStringLiteral("an open panel in which neither files nor folders can be chosen"));
  if (canChooseDirectories_ && !canChooseFiles_ && multiple_)
    throw basis::Exception(QStringLiteral("an open panel picks folders one at a time"));
  auto& panel = dialog();
  panel.setChoosable(canChooseFiles_, canChooseDirectories_);
  if (canChooseDirectories_ && !canChooseFiles_) {
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    panel.setFileMode(multiple_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    panel.setOption(QFileDialog::ShowDirsOnly, false);
  }
  return SavePanel::runModal();
}

QList<basis::Url> OpenPanel::urls() const {
  QList<basis::Url> chosen;
  if (!confirmed()) return chosen;
  for (const QString& path : dialog().selectedFiles())
    chosen.append(basis::Url::fromFilePath(path));
  return chosen;
}

} // namespace ui
