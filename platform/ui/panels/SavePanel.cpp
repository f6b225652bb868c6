#include "ui/panels/SavePanel.h"

#include "ui/panels/PanelDialog.h"

namespace ui {

SavePanel::SavePanel() : dialog_(detail::PanelDialog::make(false)) {}

SavePanel::SavePanel(Opening) : dialog_(detail::PanelDialog::make(true)) {}

SavePanel::~SavePanel() = default;

void SavePanel::setTitle(const QString& title) {
  dialog_->setWindowTitle(title);
}

void SavePanel::setMessage(const QString& message) {
  dialog_->setMessage(message);
}

void SavePanel::setPrompt(const QString& prompt) {
  dialog_->setLabelText(QFileDialog::Accept, prompt);
}

void SavePanel::setShowsHiddenFiles(bool shows) {
  dialog_->setFilter(shows ? dialog_->filter() | QDir::Hidden : dialog_->filter() & ~QDir::Hidden);
}

void SavePanel::setDirectoryUrl(const basis::Url& url) {
  dialog_->setDirectory(url.filePath());
}

void SavePanel::setNameFieldStringValue(const QString& name) {
  name_ = name;
}

void SavePanel::setDelegate(const FilePanelDelegate* delegate) {
  dialog_->setDelegate(delegate);
}

int SavePanel::runModal() {
  confirmed_ = false;
  // Proposed last: choosing the folder clears the name field.
  if (!name_.isEmpty()) dialog_->selectFile(name_);
  confirmed_ = dialog_->exec() == QDialog::Accepted;
  return confirmed_ ? kModalResponseOK : kModalResponseCancel;
}

std::optional<basis::Url> SavePanel::url() const {
  const QStringList chosen = confirmed_ ? dialog_->selectedFiles() : QStringList();
  if (chosen.isEmpty()) return std::nullopt;
  return basis::Url::fromFilePath(chosen.first());
}

} // namespace ui
