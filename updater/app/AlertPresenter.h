#pragma once
// The updater's modal alerts. A plain presenter: the update coordinator decides which
// alert to show and when. make… operations only build an alert; present… operations run
// it modally for the application and return once the user has answered. Texts come from
// the updater strings table of the localization bundle given (English as key and
// fallback). Main thread only.

#include "basis/bundle/Bundle.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

enum class VantoUpdateManualUpdateFailurePhase { download, installation };

struct VantoUpdateManualCheckCompletionInput {
  bool shouldShowNoUpdatesFoundDialog = false;
  bool updateCheckPerformedOK = false;
  QString applicationName;
  bool shouldOfferBetaToggle = false;
  bool betaToggleEnabled = false;
  basis::Bundle localizationBundle = basis::Bundle::main();
};

struct VantoUpdateManualCheckCompletionResult {
  bool didPresentAlert = false;
  bool shouldClearNoUpdatesFoundDialog = false;
  // The "Check for beta releases" box's final state; none when it was not shown.
  std::optional<bool> selectedBetaToggleState;

  bool operator==(const VantoUpdateManualCheckCompletionResult&) const = default;
};

// Runs a built alert and answers the button the user chose. The default runs it modally
// (exec()); tests answer for the user.
using VantoUpdateAlertRunner = std::function<QAbstractButton*(QMessageBox&)>;

class VantoUpdateAlertPresenter {
public:
  // openURL opens a URL with the desktop (the default browser) and says whether it could.
  explicit VantoUpdateAlertPresenter(std::function<bool(const QUrl&)> openURL,
                                     VantoUpdateAlertRunner runner = {});

  void presentUnableToCheckForUpdatesAlert(bool offline, const basis::Bundle& localizationBundle);
  void presentDownloadFailedAlert(const basis::Bundle& localizationBundle,
                                  const std::optional<QString>& informativeText);

  std::unique_ptr<QMessageBox> makeInstallationFailedAlert(const basis::Bundle& localizationBundle,
                                                           const std::optional<QString>& informativeText);
  void presentInstallationFailedAlert(const basis::Bundle& localizationBundle,
                                      const std::optional<QString>& informativeText);

  // "Update Manually" (first) and "Cancel".
  std::unique_ptr<QMessageBox> makeManualUpdateAlert(const basis::Bundle& localizationBundle,
                                                     const std::optional<QString>& informativeText,
                                                     VantoUpdateManualUpdateFailurePhase failurePhase);
  // "Update Manually" opens manualUpdateURL (whatever openURL answers); "Cancel" nothing.
  void presentManualUpdateAlert(const basis::Bundle& localizationBundle,
                                const std::optional<QString>& informativeText, const QUrl& manualUpdateURL,
                                VantoUpdateManualUpdateFailurePhase failurePhase);

  std::unique_ptr<QMessageBox> makeUpdateCancelledAlert(const basis::Bundle& localizationBundle);
  void presentUpdateCancelledAlert(const basis::Bundle& localizationBundle);

  // None when the outcome is not to be shown.
  std::unique_ptr<QMessageBox> makeManualCheckCompletionAlert(const VantoUpdateManualCheckCompletionInput& input);
  VantoUpdateManualCheckCompletionResult presentManualCheckCompletionAlert(
      const VantoUpdateManualCheckCompletionInput& input);

private:
  QAbstractButton* run(QMessageBox& alert);
  std::function<bool(const QUrl&)> openURL_;
  VantoUpdateAlertRunner runner_;
};

} // namespace zentact
