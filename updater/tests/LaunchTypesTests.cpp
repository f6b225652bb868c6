#include "updater/installer/InstallerError.h"

#include <gtest/gtest.h>

using namespace zentact;
using Phase = VantoAppBundleInstallerLaunchPhase;

TEST(LaunchTypes, DiagnosticDescription) {
  struct Row {
    VantoAppBundleInstallerFailureDiagnostic d;
    QString text;
  };
  const std::vector<Row> rows = {
      {{Phase::jobSubmission, std::nullopt, std::nullopt, std::nullopt}, u"phase=jobSubmission"_qs},
      {{Phase::authorization, u""_qs, 7, u""_qs}, u"phase=authorization domain= code=7"_qs},
      {{Phase::xpcReply, u"D"_qs, -1, u"went wrong"_qs},
       u"phase=xpcReply domain=D code=-1 description=went wrong"_qs},
  };
  for (const Row& row : rows) EXPECT_EQ(row.d.description(), row.text);
}

TEST(LaunchTypes, PhaseRawValuesAndEquality) {
  EXPECT_EQ(launchPhaseFromRawValue(u"jobSubmission"_qs), Phase::jobSubmission);
  EXPECT_EQ(launchPhaseFromRawValue(u"JobSubmission"_qs), std::nullopt);
  EXPECT_EQ(rawValue(Phase::xpcConnection), u"xpcConnection"_qs);
  using P = VantoAppBundleInstallerLaunchProgress;
  EXPECT_NE(P::authorizationRequired(false, false), P::authorizationRequired(true, false));
  using R = VantoAppBundleReplacementLaunchResult;
  EXPECT_NE(R::timedOut(Phase::preAuthorization), R::timedOut(Phase::postAuthorization));
  VantoUpdateInstallerError denied1(VantoUpdateInstallerError::Case::authorizationDenied);
  denied1.status = 1;
  auto denied2 = denied1;
  denied2.status = 2;
  EXPECT_NE(denied1, denied2);
  EXPECT_EQ(VantoUpdateInstallerError(VantoUpdateInstallerError::Case::downloadFailed),
            VantoUpdateInstallerError(VantoUpdateInstallerError::Case::downloadFailed));
}
