#include "ui/panels/PanelDialog.h"

#include "basis/core/Error.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QThread>

namespace ui::detail {

// The dialog's entries, with the flags of those the delegate disables cleared: the
// view greys them out and will not select or open them.
class EnabledEntries : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // Views ask for flags whenever they paint or select, so no signal is needed.
  void setDelegate(const FilePanelDelegate* delegate) { delegate_ = delegate; }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!delegate_ || !files || !index.isValid()) return flags;
    const QModelIndex source = mapToSource(index);
    if (!delegate_->panelShouldEnableUrl(
            basis::Url::fromFilePath(files->filePath(source), files->isDir(source))))
      flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return flags;
  }

private:
  const FilePanelDelegate* delegate_ = nullptr;
};

std::unique_ptr<PanelDialog> PanelDialog::make(bool opening) {
  const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!application)
    throw basis::Exception(
        QStringLiteral("a file panel needs an application with a window system"));
  if (QThread::currentThread() != application->thread())
    throw basis::Exception(QStringLiteral("a file panel can only be shown from the main thread"));
  return std::unique_ptr<PanelDialog>(new PanelDialog(opening));
}

PanelDialog::PanelDialog(bool opening) : opening_(opening) {
  setOption(QFileDialog::DontUseNativeDialog);
  entries_ = new EnabledEntries(this);
  setProxyModel(entries_);
  setFilter(filter() & ~QDir::Hidden);
  if (opening) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
  } else {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
  }
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  message_->hide();
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(message_, grid->rowCount(), 0, 1, grid->columnCount());
  else if (layout())
    layout()->addWidget(message_);
}

void PanelDialog::setMessage(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
}

void PanelDialog::setDelegate(const FilePanelDelegate* delegate) {
  delegate_ = delegate;
  entries_->setDelegate(delegate);
}

bool PanelDialog::isEnabled(const QString& path) const {
  return !delegate_ || delegate_->panelShouldEnableUrl(basis::Url::fromFilePath(path));
}

void PanelDialog::accept() {
  if (opening_) {
    const QStringList chosen = selectedFiles();
    for (const QString& path : chosen)
      if (!isEnabled(path)) return;
    if (canChooseFiles_ && canChooseDirectories_ && !chosen.isEmpty() &&
        std::all_of(chosen.cbegin(), chosen.cend(),
                    [](const QString& path) { return QFileInfo::exists(path); })) {
      QDialog::accept();
      return;
    }
  }
  QFileDialog::accept();
}

} // namespace ui::detail
