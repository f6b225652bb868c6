#include "updater/app/AlertPresenter.h"

#include "updater/app/UpdaterStrings.h"

#include <QCheckBox>
#include <QPushButton>

namespace zentact {

namespace {

// An alert of the default (warning) or informational style with a headline and body.
std::unique_ptr<QMessageBox> makeAlert(const QString& headline, const QString& body,
                                       QMessageBox::Icon icon = QMessageBox::Warning) {
  auto alert = std::make_unique<QMessageBox>();
  alert->setIcon(icon);
  alert->setWindowModality(Qt::ApplicationModal);
  alert->setTextFormat(Qt::PlainText);
  alert->setText(headline);
  alert->setInformativeText(body);
  return alert;
}

// The system's single default button.
void addDefaultButton(QMessageBox& alert) {
  alert.setStandardButtons(QMessageBox::Ok);
}

QPushButton* addButton(QMessageBox& alert, const QString& title, QMessageBox::ButtonRole role) {
  QPushButton* button = alert.addButton(title, role);
  if (alert.buttons().size() == 1) alert.setDefaultButton(button);
  return button;
}

QString informativeOr(const std::optional<QString>& text, const QString& fallback) {
  return text ? *text : fallback;
}

} // namespace

VantoUpdateAlertPresenter::VantoUpdateAlertPresenter(std::function<bool(const QUrl&)> openURL,
                                                     VantoUpdateAlertRunner runner)
    : openURL_(std::move(openURL)), runner_(std::move(runner)) {
  if (!runner_)
    runner_ = [](QMessageBox& alert) {
      alert.exec();
      return alert.clickedButton();
    };
}

QAbstractButton* VantoUpdateAlertPresenter::run(QMessageBox& alert) {
  return runner_(alert);
}

void VantoUpdateAlertPresenter::presentUnableToCheckForUpdatesAlert(bool offline,
                                                                    const basis::Bundle& bundle) {
  auto alert = makeAlert(
      updaterString(bundle, offline ? QStringLiteral("Unable to Check For Updates. Internet appears to be offline.")
                                    : QStringLiteral("Unable to Check For Updates")),
      updaterString(bundle, QStringLiteral("Please try again later.")));
  addDefaultButton(*alert);
  run(*alert);
}

void VantoUpdateAlertPresenter::presentDownloadFailedAlert(const basis::Bundle& bundle,
                                                           const std::optional<QString>& informativeText) {
  auto alert = makeAlert(updaterString(bundle, QStringLiteral("Download Failed")), informativeText.value_or(QString()));
  addDefaultButton(*alert);
  run(*alert);
}

std::unique_ptr<QMessageBox> VantoUpdateAlertPresenter::makeInstallationFailedAlert(
    const basis::Bundle& bundle, const std::optional<QString>& informativeText) {
  auto alert = makeAlert(
      updaterString(bundle, QStringLiteral("Update Failed")),
      informativeOr(informativeText,
                    updaterString(bundle, QStringLiteral("The update could not be installed automatically. You can "
                                                         "download and install it manually."))));
  addButton(*alert, updaterString(bundle, QStringLiteral("OK")), QMessageBox::AcceptRole);
  return alert;
}

void VantoUpdateAlertPresenter::presentInstallationFailedAlert(const basis::Bundle& bundle,
                                                               const std::optional<QString>& informativeText) {
  run(*makeInstallationFailedAlert(bundle, informativeText));
}

std::unique_ptr<QMessageBox> VantoUpdateAlertPresenter::makeManualUpdateAlert(
    const basis::Bundle& bundle, const std::optional<QString>& informativeText,
    VantoUpdateManualUpdateFailurePhase failurePhase) {
  std::unique_ptr<QMessageBox> alert;
  if (failurePhase == VantoUpdateManualUpdateFailurePhase::installation) {
    alert = makeAlert(updaterString(bundle, QStringLiteral("Update Failed")),
                      informativeOr(informativeText,
                                    updaterString(bundle, QStringLiteral("The update could not be installed "
                                                                         "automatically. You can download and "
                                                                         "install it manually."))));
  } else {
    alert = makeAlert(updaterString(bundle, QStringLiteral("Download Failed")),
                      informativeOr(informativeText,
                                    updaterString(bundle, QStringLiteral("The automatic update could not be "
                                                                         "installed. You can download the update "
                                                                         "manually."))));
  }
  addButton(*alert, updaterString(bundle, QStringLiteral("Update Manually")), QMessageBox::AcceptRole);
  addButton(*alert, updaterString(bundle, QStringLiteral("Cancel")), QMessageBox::RejectRole);
  return alert;
}

void VantoUpdateAlertPresenter::presentManualUpdateAlert(const basis::Bundle& bundle,
                                                         const std::optional<QString>& informativeText,
                                                         const QUrl& manualUpdateURL,
                                                         VantoUpdateManualUpdateFailurePhase failurePhase) {
  auto alert = makeManualUpdateAlert(bundle, informativeText, failurePhase);
  QAbstractButton* updateManually = alert->buttons().value(0);
  for (QAbstractButton* button : alert->buttons())
    if (alert->buttonRole(button) == QMessageBox::AcceptRole) updateManually = button;
  if (run(*alert) == updateManually && openURL_) openURL_(manualUpdateURL);
}

std::unique_ptr<QMessageBox> VantoUpdateAlertPresenter::makeUpdateCancelledAlert(const basis::Bundle& bundle) {
  auto alert = makeAlert(updaterString(bundle, QStringLiteral("Update Canceled")),
                         updaterString(bundle, QStringLiteral("The update was not installed. It will be offered "
                                                              "again the next time you check for updates.")));
  addButton(*alert, updaterString(bundle, QStringLiteral("OK")), QMessageBox::AcceptRole);
  return alert;
}

void VantoUpdateAlertPresenter::presentUpdateCancelledAlert(const basis::Bundle& bundle) {
  run(*makeUpdateCancelledAlert(bundle));
}

std::unique_ptr<QMessageBox> VantoUpdateAlertPresenter::makeManualCheckCompletionAlert(
    const VantoUpdateManualCheckCompletionInput& input) {
  if (!input.shouldShowNoUpdatesFoundDialog) return nullptr;
  const basis::Bundle& bundle = input.localizationBundle;
  if (!input.updateCheckPerformedOK) {
    auto alert = makeAlert(updaterString(bundle, QStringLiteral("Unable to Check For Updates")),
                           updaterString(bundle, QStringLiteral("Please try again later.")));
    addDefaultButton(*alert);
    return alert;
  }
  auto alert = makeAlert(updaterString(bundle, QStringLiteral("No Updates Available")),
                         updaterString(bundle, QStringLiteral("You are running the current version of %@."),
                                       {input.applicationName}),
                         QMessageBox::Information);
  addDefaultButton(*alert);
  if (input.shouldOfferBetaToggle) {
    auto* box = new QCheckBox(defaultTableString(bundle, QStringLiteral("Check for beta releases")));
    box->setChecked(input.betaToggleEnabled);
    alert->setCheckBox(box);
  }
  return alert;
}

VantoUpdateManualCheckCompletionResult VantoUpdateAlertPresenter::presentManualCheckCompletionAlert(
    const VantoUpdateManualCheckCompletionInput& input) {
  auto alert = makeManualCheckCompletionAlert(input);
  if (!alert) return {};
  run(*alert);
  VantoUpdateManualCheckCompletionResult result{true, true, std::nullopt};
  if (input.updateCheckPerformedOK && input.shouldOfferBetaToggle && alert->checkBox())
    result.selectedBetaToggleState = alert->checkBox()->isChecked();
  return result;
}

} // namespace zentact
