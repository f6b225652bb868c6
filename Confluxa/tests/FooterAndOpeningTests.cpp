#include "Confluxa/ConferenceDetector.h"

#include "os/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Type = ConferenceData::ConferenceType;

TEST(FooterTest, PerServiceFraming) {
  ConferenceDetector& detector = ConferenceDetector::shared();
  EXPECT_FALSE(detector.extractFooterText(QStringLiteral(" \n\n ")));
  const QString webex = QStringLiteral("Agenda\nhttps://acme.webex.com/meet/jane\n");
  EXPECT_EQ(detector.extractFooterText(webex), webex);

  const QString row = QStringLiteral(
      "-::~:~::~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~:~::~:~::-");
  const QString zoom = QStringLiteral("\n") + row +
                       QStringLiteral("\nJoin: https://zoom.us/j/123456\nID a::b\n") + row +
                       QStringLiteral("\n\n");
  EXPECT_EQ(detector.extractFooterText(zoom), u"\nJoin: https://zoom.us/j/123456\nID ab\n");

  const QString meet = QStringLiteral(
      "https://meet.google.com/abc-defg-hij\nDo not edit this section of the description.\n\nEnd");
  EXPECT_EQ(detector.extractFooterText(meet), u"\nhttps://meet.google.com/abc-defg-hij\nEnd\n");

  const QString teams = QStringLiteral(
      "Hi\n________________\nJoin https://teams.live.com/meet/123456\nMore\n________________\nBye");
  EXPECT_EQ(detector.extractFooterText(teams),
            u"\n\nJoin https://teams.live.com/meet/123456\nMore\n");
  const QString adjacent = QStringLiteral("____\n____\nhttps://teams.live.com/meet/123456");
  EXPECT_EQ(detector.extractFooterText(adjacent), u"\n\n");
  const QString crlf =
      QStringLiteral("____\r\nJoin https://teams.live.com/meet/123456\r\n____\r\n");
  EXPECT_FALSE(detector.extractFooterText(crlf));
  EXPECT_FALSE(detector.extractFooterText(QStringLiteral("FaceTime facetime://+15551234567")));
}

class OpeningTest : public ::testing::Test {
protected:
  void SetUp() override {
    workspace_ = std::make_shared<os::FakeWorkspace>();
    os::installWorkspace(workspace_);
  }
  void TearDown() override { os::installWorkspace(nullptr); }

  QStringList requests() const {
    QStringList lines;
    for (const auto& request : workspace_->openRequests())
      lines << request.urls.first().absoluteString() + QLatin1Char(' ') +
                   (request.applicationLocation.isEmpty() ? QStringLiteral("default")
                                                          : request.applicationLocation);
    return lines;
  }

  std::shared_ptr<os::FakeWorkspace> workspace_;
};

TEST_F(OpeningTest, ZoomOpensInItsApplicationWhenRegistered) {
  workspace_->setHandlers(QStringLiteral("zoommtg"), {QStringLiteral("/apps/zoom.desktop")},
                          QStringLiteral("/apps/zoom.desktop"));
  ConferenceDetector detector;
  detector.handleConferenceAction(
      ConferenceData(*basis::Url::fromString(QStringLiteral("https://zoom.us/j/123?pwd=x")),
                     Type::zoom),
      QString());
  EXPECT_EQ(
      requests(),
      QStringList{QStringLiteral("zoommtg://zoom.us/join?confno=123&pwd=x /apps/zoom.desktop")});
}

TEST_F(OpeningTest, ChainsFallBackInOrder) {
  ConferenceDetector detector;
  // Without the application, Zoom goes straight to the default handler.
  detector.handleConferenceAction(
      ConferenceData(*basis::Url::fromString(QStringLiteral("https://zoom.us/j/1")), Type::zoom),
      QString());
  EXPECT_EQ(requests(), QStringList{QStringLiteral("https://zoom.us/j/1 default")});

  // Teams tries any handler before the browser.
  workspace_ = std::make_shared<os::FakeWorkspace>();
  os::installWorkspace(workspace_);
  workspace_->setOpenSucceeds(false);
  detector.openTeamsURL(*basis::Url::fromString(QStringLiteral("https://teams.live.com/meet/1")));
  EXPECT_EQ(requests(), (QStringList{QStringLiteral("https://teams.live.com/meet/1 default"),
                                     QStringLiteral("https://teams.live.com/meet/1 default")}));

  // Around has an opener but records open in the browser.
  workspace_ = std::make_shared<os::FakeWorkspace>();
  os::installWorkspace(workspace_);
  detector.handleConferenceAction(
      ConferenceData(*basis::Url::fromString(QStringLiteral("https://meet.around.co/r/x")),
                     Type::around),
      QStringLiteral("me"));
  EXPECT_EQ(requests(),
            QStringList{QStringLiteral("https://meet.around.co/r/x?authuser=me default")});
}

TEST_F(OpeningTest, CompletionsReportTheWorkspaceAnswer) {
  ConferenceDetector detector;
  const auto url = *basis::Url::fromString(QStringLiteral("https://meet.jit.si/x"));
  std::optional<bool> answer;
  workspace_->setOpenSucceeds(false);
  detector.openInBrowser(url, [&](bool opened) { answer = opened; });
  EXPECT_EQ(answer, false);
  detector.open(url, true, [&](bool opened) { answer = opened; });
  EXPECT_EQ(answer, false);
  workspace_->setOpenSucceeds(true);
  detector.open(url, false, [&](bool opened) { answer = opened; });
  EXPECT_EQ(answer, true);
  detector.open(url, false, {});
  detector.openInBrowser(url, {});
}

} // namespace
} // namespace zentact
