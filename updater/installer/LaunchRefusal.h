#pragma once
// Why the launcher service refused a replacement message, before anything was authorized
// or launched. Each refusal has one fixed English text naming the offending values.
// Plain value; any thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <vector>

namespace zentact {

struct FieldProblem {
  QString key;
  bool missing = true;
  QString rawValue; // when not missing: the invalid value's text
  static FieldProblem absent(QString key) { return {std::move(key), true, {}}; }
  static FieldProblem invalid(QString key, QString raw) {
    return {std::move(key), false, std::move(raw)};
  }
  bool operator==(const FieldProblem&) const = default;
};

class VantoAppBundleInstallerLaunchRefusal : public std::exception {
public:
  enum class Case {
    malformedMessage,
    invalidLaunchUserContext,
    serviceNotEmbeddedInApplication,
    installedApplicationPathMismatch,
    containingApplicationUnreadable,
    containingApplicationBundleIdentifierMissing,
    bundleIdentifierMismatch,
    invalidContainingApplicationBuild,
    codeSignatureMetadataUnreadable,
    teamIdentifierUnavailable,
    teamIdentifierMismatch,
    failureReportPathNotAllowed,
    hostProcessIdentifierUnavailable,
    missingHostIdentity,
  };

  static VantoAppBundleInstallerLaunchRefusal malformedMessage(std::vector<FieldProblem> fields);
  static VantoAppBundleInstallerLaunchRefusal invalidLaunchUserContext(
      std::vector<FieldProblem> fields);
  // The cases whose payload is one to two texts, in the order of their texts.
  static VantoAppBundleInstallerLaunchRefusal withTexts(Case c, QStringList texts);
  static VantoAppBundleInstallerLaunchRefusal codeSignatureMetadataUnreadable(std::int64_t status,
                                                                              QString output);
  static VantoAppBundleInstallerLaunchRefusal failureReportPathNotAllowed(QString requested,
                                                                          QStringList allowed);
  static VantoAppBundleInstallerLaunchRefusal hostProcessIdentifierUnavailable(
      std::int32_t received);
  static VantoAppBundleInstallerLaunchRefusal missingHostIdentity();

  Case refusalCase() const { return case_; }
  const std::vector<FieldProblem>& fields() const { return fields_; }
  // The fixed text of the case with its values.
  QString description() const;
  const char* what() const noexcept override;
  bool operator==(const VantoAppBundleInstallerLaunchRefusal& other) const;

private:
  explicit VantoAppBundleInstallerLaunchRefusal(Case c) : case_(c) {}
  Case case_;
  std::vector<FieldProblem> fields_;
  QStringList texts_;
  QStringList list_;
  std::int64_t number_ = 0;
  mutable QByteArray what_;
};

// "<empty>" for empty text, carriage returns and line feeds written as \r and \n.
QString refusalValue(const QString& text);

} // namespace zentact
