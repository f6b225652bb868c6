#include "ui/window/Alert.h"

#include "basis/core/Error.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

Alert::Alert() : suppressionTitle_(QStringLiteral("Do not show this message again")) {}

Alert::~Alert() = default;

int Alert::addButton(const QString& title) {
  buttons_.append(title);
  return static_cast<int>(buttons_.size()) - 1;
}

long Alert::run(QWidget* parent) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw basis::Exception(QStringLiteral("an alert needs the application's windows"));
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("ui.Alert"));
  box.setText(messageText_);
  box.setInformativeText(informativeText_);
  box.setIcon(style_ == Style::critical        ? QMessageBox::Critical
              : style_ == Style::informational ? QMessageBox::Information
                                               : QMessageBox::Warning);
  QStringList titles = buttons_;
  if (titles.isEmpty()) titles.append(QStringLiteral("OK"));
  QList<QPushButton*> pushButtons;
  for (qsizetype i = 0; i < titles.size(); ++i) {
    const bool cancel = titles[i] == QLatin1String("Cancel");
    QPushButton* button =
        box.addButton(titles[i], cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    pushButtons.append(button);
    if (i == 0) box.setDefaultButton(button);
    if (cancel) box.setEscapeButton(button);
  }
  if (showsSuppression_) {
    auto* check = new QCheckBox(suppressionTitle_);
    check->setChecked(suppressed_);
    box.setCheckBox(check);
  }
  if (accessory_) {
    // The accessory view in its own host, above the buttons.
    auto* host = new ViewHost(&box);
    host->setObjectName(QStringLiteral("ui.Alert.accessory"));
    host->setFixedSize(accessory_->frame().size().toSize());
    host->setRootView(accessory_);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
      grid->addWidget(host, grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
  if (box.checkBox()) suppressed_ = box.checkBox()->isChecked();
  const auto* clicked = box.clickedButton();
  const qsizetype index = pushButtons.indexOf(const_cast<QAbstractButton*>(clicked));
  // Closed without a button (the window system's close): the cancel button's answer,
  // else the first's.
  if (index < 0) {
    const qsizetype cancel = titles.indexOf(QStringLiteral("Cancel"));
    return kAlertFirstButtonReturn + (cancel >= 0 ? cancel : 0);
  }
  return kAlertFirstButtonReturn + index;
}

long Alert::runModal() {
  return run(nullptr);
}

void Alert::beginSheetModal(Window& window, std::function<void(long)> handler) {
  const long response = run(window.widget());
  if (handler) handler(response);
}

} // namespace ui
