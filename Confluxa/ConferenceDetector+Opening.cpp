// Opening a meeting: the service's application where one claims the link, else the
// default handler of the link's scheme (for web links the browser).

#include "Confluxa/ConferenceDetector.h"

#include "basis/text/CaseMapping.h"
#include "os/Workspace.h"

namespace zentact {

using Type = ConferenceData::ConferenceType;

void ConferenceDetector::handleConferenceAction(const ConferenceData& conference,
                                                const QString& authUser) {
  const basis::Url link = conference.joiningURL(authUser, true);
  switch (conference.type()) {
    case Type::zoom:
      openZoomURL(link);
      break;
    case Type::teams:
      openTeamsURL(link);
      break;
    case Type::faceTime:
      openFaceTimeURL(link);
      break;
    case Type::goToMeeting:
      openGoToURL(link);
      break;
    case Type::chime:
      openChimeURL(link);
      break;
    default:
      openInBrowser(link, {});
      break;
  }
}

namespace {

// The application first, then the browser.
void openInApplicationThenBrowser(ConferenceDetector& detector, const basis::Url& url) {
  detector.open(url, true, [&detector, url](bool opened) {
    if (!opened) detector.openInBrowser(url, {});
  });
}

// The application, then any handler of the link, then the browser.
void openInApplicationThenAnyThenBrowser(ConferenceDetector& detector, const basis::Url& url) {
  detector.open(url, true, [&detector, url](bool opened) {
    if (opened) return;
    detector.open(url, false, [&detector, url](bool openedByAny) {
      if (!openedByAny) detector.openInBrowser(url, {});
    });
  });
}

} // namespace

void ConferenceDetector::openZoomURL(const basis::Url& url) {
  openInApplicationThenBrowser(*this, url);
}
void ConferenceDetector::openFaceTimeURL(const basis::Url& url) {
  openInApplicationThenBrowser(*this, url);
}
void ConferenceDetector::openChimeURL(const basis::Url& url) {
  openInApplicationThenBrowser(*this, url);
}
void ConferenceDetector::openAroundURL(const basis::Url& url) {
  openInApplicationThenBrowser(*this, url);
}
void ConferenceDetector::openTeamsURL(const basis::Url& url) {
  openInApplicationThenAnyThenBrowser(*this, url);
}
void ConferenceDetector::openGoToURL(const basis::Url& url) {
  openInApplicationThenAnyThenBrowser(*this, url);
}

void ConferenceDetector::open(const basis::Url& url, bool universalLinkOnly,
                              const std::function<void(bool)>& completion) {
  const auto workspace = os::sharedWorkspace();
  bool opened = false;
  if (universalLinkOnly) {
    // Desktop applications claim links by scheme: a meeting application's own scheme
    // ("zoommtg", "msteams") is its claim, while web links belong to the browser.
    const QString scheme = basis::toLower(url.scheme().value_or(QString()));
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
      if (const auto application = workspace->urlForApplicationToOpen(url))
        opened = workspace->openURLs({url}, *application, true);
  } else {
    opened = workspace->openURL(url);
  }
  if (completion) completion(opened);
}

void ConferenceDetector::openInBrowser(const basis::Url& url,
                                       const std::function<void(bool)>& completion) {
  const bool opened = os::sharedWorkspace()->openURL(url);
  if (completion) completion(opened);
}

} // namespace zentact
