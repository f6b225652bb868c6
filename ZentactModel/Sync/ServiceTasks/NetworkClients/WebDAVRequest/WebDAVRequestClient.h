#pragma once
// WebDAVRequestClient: the HTTP and WebDAV client that every server client of the sync
// engines derives from. One client belongs to one sync task (its delegate) and talks to
// one account's servers.
//
// Contract:
// - Requests are serialized: one request of a client is on the wire at a time, in the
//   order they were sent, unless sessionUsesDelegate is on (then they may overlap and
//   the subclass reads the data through the session's streaming callbacks).
// - Every request ends in exactly one of: its completion, its error callback, the
//   delegate's webdavClientDidFinish or failure call, or, when the client terminated
//   before the request reached the network, no call at all. Each of these ends lets
//   the next queued request start.
// - Any HTTP status completes a data request successfully; the caller reads the
//   outcome through the result accessors. Only downloads treat a status outside
//   200-299 as a failure. Redirects are never followed; nothing is cached.
// - Credentials are never stored here: the delegate is asked for them per request
//   (Basic) and per challenge. They go ahead of a challenge only to hosts inside the
//   account's authorization domain (when one is set); other hosts get default handling.
// - Bodies of PUT, PROPPATCH, MKCOL and REPORT (full cards) are logged at the verbose
//   level only; Authorization, Cookie and Set-Cookie values never reach the log.
//
// Threads: settings are written by the owning task before it sends. Completions,
// error callbacks and the start of queued requests run on responseQueue when one is
// set, otherwise on the session queue (URL-session callbacks). Failures found before a
// request reaches the network are reported on the thread that found them. Prompts for
// credentials go through the task-manager thread. One recursive lock per client guards
// the queue, the marks and the last response, body, error and result dictionary.
//
// Ownership: create clients with std::make_shared (queued work holds them weakly).

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Date.h"
#include "basis/url/Url.h"
#include "basis/values/Value.h"
#include "net/http/Authentication.h"
#include "net/http/HTTPURLResponse.h"
#include "net/http/URLRequest.h"
#include "net/session/Transport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace net {
class URLSession;
class URLSessionTask;
class XMLElement;
} // namespace net

namespace zentact {

class WebDAVRequestClient;
class WebDAVOauthRequestWrapper;
class WebDAVSessionDelegate;

// Errors made by the client.
inline const QString kWebDAVErrorDomain = QStringLiteral("Dayvex");
inline constexpr long long kWebDAVErrorCode = 100;

// The owning sync task.
class WebDAVClientDelegate {
public:
  virtual ~WebDAVClientDelegate() = default;
  using OAuthCompletion = std::function<void(std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                                             std::optional<basis::Error> error)>;
  // result 1: use the user name and password; 0: none offered (the user cancelled);
  // 2: the connection failed, try the next candidate server.
  using CredentialCompletion =
      std::function<void(long long result, const QString& user, const QString& password)>;

  // Whether further OAuth scopes may be requested interactively.
  virtual bool webdavClientSupportsIncrementalOAuthScopes(WebDAVRequestClient& client) = 0;
  virtual void webdavClientAuthenticateForOAuthIfNeeded(WebDAVRequestClient& client,
                                                        const std::optional<QStringList>& scopes,
                                                        OAuthCompletion completion) = 0;
  // The delegate stores the wrapper's tokens, then calls the completion.
  virtual void webdavClientOAuthTokensUpdated(
      const std::shared_ptr<WebDAVOauthRequestWrapper>& wrapper,
      std::function<void()> completion) = 0;
  virtual void webdavClientOAuthTokenRevoked(WebDAVRequestClient& client,
                                             const basis::Error& error) = 0;
  // May answer later and on any thread.
  virtual void webdavClientCredentials(WebDAVRequestClient& client, const basis::Url& url,
                                       long long previousChallengeFailureCount,
                                       CredentialCompletion completion) = 0;
  virtual void webdavClientAddCookiesToRequest(WebDAVRequestClient& client,
                                               net::URLRequest& request) = 0;
  virtual void webdavClientSaveCookiesFromResponse(WebDAVRequestClient& client,
                                                   const net::HTTPURLResponse& response) = 0;
  virtual void webdavClientDidFinish(WebDAVRequestClient& client) = 0;
  virtual void webdavClientRequestDidFail(WebDAVRequestClient& client,
                                          const std::optional<net::URLRequest>& request,
                                          bool forDownloadingFile,
                                          const std::optional<basis::Error>& error) = 0;
};

// Errors of the OAuth client and of the Microsoft sign-in library, by meaning.
inline const QString kOAuthAuthorizationErrorDomain =
    QStringLiteral("OAuthAuthorizationErrorDomain");
inline const QString kOAuthTokenErrorDomain = QStringLiteral("OAuthTokenErrorDomain");
inline const QString kMicrosoftSignInErrorDomain = QStringLiteral("MicrosoftSignInErrorDomain");
inline constexpr long long kOAuthAccessDenied = -4;
inline constexpr long long kOAuthUnauthorizedClient = -3;
inline constexpr long long kOAuthInvalidGrant = -10;
inline constexpr long long kOAuthInvalidRequest = -2;
inline constexpr long long kMicrosoftInteractionRequired = -50002;
inline constexpr long long kMicrosoftInternalError = -50000;
// The sign-in library's own description of an error, in the user info.
inline constexpr const char* kMicrosoftErrorDescriptionKey = "MicrosoftErrorDescription";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

// A Google account's authorization as the OAuth client keeps it.
class WebDAVGoogleAuthorization {
public:
  virtual ~WebDAVGoogleAuthorization() = default;
  virtual std::optional<QString> refreshToken() const = 0;
  // Of the last token response, else of the last authorization response.
  virtual std::optional<QString> accessToken() const = 0;
  // Space separated.
  virtual QString grantedScopes() const = 0;
  // Sets a bearer "Authorization", refreshing the access token when it expired; answers
  // once, on any thread.
  virtual void authorizeRequest(net::URLRequest& request,
                                std::function<void(std::optional<basis::Error>)> completion) = 0;
};

class WebDAVMicrosoftClientApplication;

// An account the Microsoft sign-in library knows.
struct WebDAVMicrosoftAccount {
  QString identifier;
};

// What a silent token request asks for, and for whom.
struct WebDAVMicrosoftSilentTokenParameters {
  QStringList scopes;
  WebDAVMicrosoftAccount account;
};

// The configuration a client application was made from.
class WebDAVMicrosoftClientConfiguration {
public:
  virtual ~WebDAVMicrosoftClientConfiguration() = default;
  // A new client application, or none with the library's error.
  virtual std::shared_ptr<WebDAVMicrosoftClientApplication> makeApplication(
      std::optional<basis::Error>& error) const = 0;
};

// A public client application of the Microsoft sign-in library.
class WebDAVMicrosoftClientApplication {
public:
  virtual ~WebDAVMicrosoftClientApplication() = default;
  virtual std::shared_ptr<const WebDAVMicrosoftClientConfiguration> configuration() const = 0;
  // The account for an identifier; none, with the error when the lookup itself failed.
  virtual std::optional<WebDAVMicrosoftAccount> accountForIdentifier(
      const QString& identifier, std::optional<basis::Error>& error) = 0;
  // A token without interaction; answers once, on any thread, with a token (possibly
  // empty) or an error.
  virtual void acquireTokenSilent(
      const WebDAVMicrosoftSilentTokenParameters& parameters,
      std::function<void(std::optional<QString> accessToken, std::optional<basis::Error>)>
          completion) = 0;
};

// An account's OAuth handle as the owning task hands it over. The Microsoft client
// application belongs to whoever made it; once it is gone the wrapper makes its own from
// the configuration.
class WebDAVOauthRequestWrapper {
public:
  // The scopes are the Google authorization's granted ones when it grants any.
  WebDAVOauthRequestWrapper(std::shared_ptr<WebDAVGoogleAuthorization> google,
                            const std::shared_ptr<WebDAVMicrosoftClientApplication>& microsoft,
                            std::optional<WebDAVMicrosoftAccount> microsoftAccount,
                            QStringList scopes);
  const std::shared_ptr<WebDAVGoogleAuthorization>& oauthAuthorization() const { return google_; }
  std::shared_ptr<WebDAVMicrosoftClientApplication> microsoftClientApp() const;
  const QStringList& scopes() const { return scopes_; }
  std::optional<QString> microsoftAccountIdentifier() const;
  void setMicrosoftAccountIdentifier(std::optional<QString> identifier);
  // Cached until the identifier changes or the library no longer knows the account.
  std::optional<WebDAVMicrosoftAccount> microsoftAccount();
  void invalidateCachedMicrosoftAccount();
  // The wrapper's scopes when none are given; none with the error set on failure.
  std::optional<WebDAVMicrosoftSilentTokenParameters> microsoftSilentTokenParameters(
      const std::optional<QStringList>& scopes, std::optional<basis::Error>& error);

private:
  // With the lock held.
  std::shared_ptr<WebDAVMicrosoftClientApplication> applicationOrRemade(const QString& operation,
                                                                        const QString& subject);

  std::shared_ptr<WebDAVGoogleAuthorization> google_;
  mutable std::mutex mutex_;
  std::weak_ptr<WebDAVMicrosoftClientApplication> microsoft_;
  std::shared_ptr<WebDAVMicrosoftClientApplication> remade_;
  std::shared_ptr<const WebDAVMicrosoftClientConfiguration> config_;
  std::optional<QString> identifier_;
  std::optional<WebDAVMicrosoftAccount> account_;
  QStringList scopes_;
};

// Whether the error, or one under it, says the sign-in library has no such account.
bool WebDAVMicrosoftErrorIndicatesMissingAccount(const basis::Error& error);

class WebDAVRequestClient : public std::enable_shared_from_this<WebDAVRequestClient> {
public:
  using TaskDidAdd = std::function<void(const std::shared_ptr<net::URLSessionTask>& task)>;
  using FetchCompletion = std::function<void()>;
  using ErrorCallback =
      std::function<void(WebDAVRequestClient* client, const std::optional<net::URLRequest>& request,
                         const std::optional<basis::Error>& error)>;

  WebDAVRequestClient();
  virtual ~WebDAVRequestClient();
  WebDAVRequestClient(const WebDAVRequestClient&) = delete;
  WebDAVRequestClient& operator=(const WebDAVRequestClient&) = delete;

  // For log lines and the session queue's label.
  virtual QString className() const { return QStringLiteral("WebDAVRequestClient"); }

  // ---- Settings
  // " (name)", or empty when no name was set. An empty name stores the class name.
  QString name() const;
  void setName(const QString& name);
  std::shared_ptr<WebDAVClientDelegate> delegate() const;
  void setDelegate(const std::shared_ptr<WebDAVClientDelegate>& delegate);
  void setResponseQueue(std::optional<basis::DispatchQueue> queue) {
    responseQueue_ = std::move(queue);
  }
  std::optional<QString> userAgent;
  std::optional<QString> authorizationDomain;
  bool skipIfAuthorizingDomainMismatch = false;
  bool skipAuthorizingRequests = false;
  // Read by the delegate before it would prompt for an interactive sign-in.
  bool skipPromptingForOAuth = false;
  long long requestTimeout = 180;
  // 0 and 3: TLS 1.2, 1: 1.0, 2: 1.1, 4: 1.3, other values: the library's default.
  long long minimumTLSVersion = 0;
  bool sessionUsesDelegate = false;
  bool alwaysUseCredentialsForTrustChallenges = false;
  bool alwaysPersistCredentialsForSession = false;
  bool skipTidyInvalidXMLResponse = false;
  bool expectXMLResponse = false;
  bool expectJSONResponse = false;
  bool expectJSONRawResponse = false;
  bool logging = false;
  // One-shot: the next request is logged with its body.
  bool detailedLogging = false;
  bool logResponseDict = false;
  // The transport of every session the client creates (tests); none: the network.
  std::shared_ptr<net::Transport> transport;
  bool userAborted() const { return userAborted_; }
  void setUserAborted(bool aborted) { userAborted_ = aborted; }
  bool didTerminate() const;
  std::optional<QString> authorizationForPushCancellation() const;

  // ---- Requests
  static basis::Error clientError(const QString& description);
  void sendRequest(const std::optional<net::URLRequest>& request, TaskDidAdd onTaskDidAdd,
                   FetchCompletion completion, ErrorCallback onError);
  virtual void sendRequest(const std::optional<net::URLRequest>& request,
                           const std::optional<QStringList>& overriddenOAuthScopes,
                           TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                           ErrorCallback onError);
  // Escapes the string (an escaped slash or colon in the last component stays
  // escaped); none for an unusable URL.
  std::optional<net::URLRequest> requestForURL(const QString& url,
                                               const std::optional<QString>& method,
                                               const std::optional<QString>& etag);
  net::URLRequest directRequestForURL(const basis::Url& url, const std::optional<QString>& method,
                                      const std::optional<QString>& etag);
  void cleanupResponse();
  virtual std::optional<QString> pushSubscriptionHost() const { return std::nullopt; }
  bool ownsPushSubscriptionURL(const basis::Url& url) const;
  // Fire and forget: sends the cancellation requests the callback builds, with the last
  // bearer header seen for the push-subscription host.
  void sendPushCancellations(
      const std::function<std::optional<QList<net::URLRequest>>()>& requests);
  // Ends the current work: queued requests fail, the delegate and OAuth handle are
  // dropped; the response state is cleared when the request in flight finishes.
  void cleanup();
  // cleanup, and cancels the tasks on the wire and the session.
  void terminate();

  // ---- Authorization
  // Adds Basic credentials when they apply; calls the continuation once.
  virtual void addAuthToRequest(std::shared_ptr<net::URLRequest> request,
                                std::function<void()> continuation);
  // Whether the request's host lies inside the authorization domain (always true
  // without a domain).
  bool isInsideAuthorizationDomain(const basis::Url& url) const;
  std::shared_ptr<WebDAVOauthRequestWrapper> oAuthWrapper() const;
  static bool oauthWrapperIsMissingAnyOAuthScopes(
      const std::shared_ptr<WebDAVOauthRequestWrapper>& wrapper,
      const std::optional<QStringList>& scopes);

  // ---- Operations
  static QString inNamespace(const QString& localName, const std::optional<QString>& ns);
  static std::pair<QString, QString> getNamespaceAndProperty(const QString& qualifiedName);
  static QString withPrefix(const QString& localName, const QString& prefix);
  static QString stringFromDepth(long long depth);
  static QString parentCollectionURL(const QString& url);
  // A throwaway GET on its own short-lived session, answered through this client's
  // challenge handling; the answer is dropped.
  void testCompletion(const QString& url);
  static std::optional<QString> iCalendarStringFromDate(const std::optional<basis::Date>& date);
  static std::optional<basis::Date> dateFromiCalendarString(const std::optional<QString>& text);
  // The batch-upload extension's namespace.
  static const QString kMultiputNamespaceURI;

  void head(const QString& url, FetchCompletion completion, ErrorCallback onError);
  void get(const QString& url, const std::optional<QString>& etag, FetchCompletion completion,
           ErrorCallback onError);
  void getFile(const QString& url, const QString& destinationPath, double timeout,
               FetchCompletion completion, ErrorCallback onError);
  void put(const QString& url, const std::optional<QString>& etag, const QString& type,
           const QByteArray& data, FetchCompletion completion, ErrorCallback onError);
  // headers: value, name, value, name, ...
  void post(const QString& url, double timeout, const QString& contentType, const QByteArray& data,
            const QStringList& headers, TaskDidAdd onTaskDidAdd, FetchCompletion completion,
            ErrorCallback onError);
  void deleteResource(const QString& url, const std::optional<QString>& etag,
                      FetchCompletion completion, ErrorCallback onError);
  void options(const QString& url, FetchCompletion completion, ErrorCallback onError);
  void mkcol(const QString& url, FetchCompletion completion, ErrorCallback onError);
  void move(const QString& url, const QString& destination, bool overwrite,
            FetchCompletion completion, ErrorCallback onError);
  void copy(const QString& url, const QString& destination, bool overwrite,
            FetchCompletion completion, ErrorCallback onError);
  void propfindXML(const QString& url, double timeout, long long depth,
                   const QStringList& properties, FetchCompletion completion,
                   ErrorCallback onError);
  // Values: a string, an explicit null (remove the property), or what the element hook
  // handles ("resourcetype", "group-member-set": arrays of strings).
  void proppatchXML(const QString& url, const basis::Value::Dictionary& propertyValues,
                    FetchCompletion completion, ErrorCallback onError);
  void mkcolXML(const QString& url, const QStringList& resourceTypes,
                const basis::Value::Dictionary& propertyValues, FetchCompletion completion,
                ErrorCallback onError);
  void reportXML(const QString& reportName, const QString& url, long long depth, double timeout,
                 const basis::Value::Array& propertyDicts, const std::optional<QString>& paramName,
                 const std::optional<QString>& paramValue, FetchCompletion completion,
                 ErrorCallback onError);
  void syncCollectionReport(const QString& url, const std::optional<QString>& token,
                            const QStringList& properties, bool useSyncLevelInsteadOfDepth,
                            bool useDepth1, long long limit, FetchCompletion completion,
                            ErrorCallback onError);
  void principalPropertySearchReport(const QString& url, const QString& substring,
                                     const QStringList& propertiesToSearch,
                                     const QStringList& propertiesToReport,
                                     FetchCompletion completion, ErrorCallback onError);
  void multiputXML(const QString& url, const basis::Value::Array& resources,
                   FetchCompletion completion, ErrorCallback onError);
  void postXML(const QString& rootName, const QString& url,
               const basis::Value::Array& propertyDicts, FetchCompletion completion,
               ErrorCallback onError);

  // The request bodies, as sent.
  static QByteArray propfindBody(const QStringList& properties);
  QByteArray proppatchBody(const basis::Value::Dictionary& propertyValues);
  QByteArray mkcolBody(const QStringList& resourceTypes,
                       const basis::Value::Dictionary& propertyValues);
  static QByteArray reportBody(const QString& rootName, const basis::Value::Array& propertyDicts,
                               const std::optional<QString>& paramName,
                               const std::optional<QString>& paramValue);
  static basis::Value::Array syncCollectionPropertyDicts(const std::optional<QString>& token,
                                                         const QStringList& properties,
                                                         bool useSyncLevelInsteadOfDepth,
                                                         long long limit);
  static QByteArray principalPropertySearchBody(const QString& substring,
                                                const QStringList& propertiesToSearch,
                                                const QStringList& propertiesToReport);
  static QByteArray multiputBody(const basis::Value::Array& resources);

  // ---- Results
  std::optional<net::HTTPURLResponse> response() const;
  std::optional<basis::Error> error() const;
  std::optional<QByteArray> responseData() const;
  std::optional<basis::Url> fileDownloadURL() const { return fileDownloadURL_; }
  const QStringList& foundProperties() const { return properties_; }
  double responseSeconds() const;
  // "HTTP/1.1 404 Not Found" gives 404; 0 when there is no number in second place.
  static long long statusValueFromString(const std::optional<QString>& text);
  static bool isEqualToHREF(const QString& href, const std::optional<QString>& other);
  static QString qualifiedName(const net::XMLElement& element);
  virtual basis::Value valueForElement(const net::XMLElement& element, const QString& property);
  basis::Value::Dictionary propstatDictForElement(const net::XMLElement& element);
  basis::Value::Array responseArrayForElement(const net::XMLElement& element,
                                              bool trimLeadingLineBreaks);
  virtual void calcResultsDict();
  bool isInternalServerErrorFromLastRequest();
  // Builds the result dictionary when needed and hands it out; none when the answer
  // could not be read (the reason is in error()).
  std::optional<basis::Value::Dictionary> unprocessedResultFromLastRequest();

  // ---- Session callbacks (the URL session's delegate)
  void didReceiveChallenge(
      const std::shared_ptr<void>& sessionToken, net::URLSessionTask& task,
      const net::AuthenticationChallenge& challenge,
      std::function<void(net::ChallengeDisposition, std::optional<net::Credential>)> completion);
  // Follows no redirect: the redirect answer completes the request, and the caller
  // follows it itself when it wants to.
  void willPerformHTTPRedirection(
      const net::HTTPURLResponse& response, const net::URLRequest& proposed,
      const std::function<void(std::optional<net::URLRequest>)>& completion);
  // The domain besides the authorization domain whose challenges are answered (the
  // icon-library service); no default.
  static void setIconLibraryDomain(std::optional<QString> domain);

  // Session-delegate mode: the data of tasks without a completion. A subclass reads
  // them here; the base ignores them.
  virtual void sessionDidReceiveResponse(net::URLSessionTask&, const net::HTTPURLResponse&) {}
  virtual void sessionDidReceiveData(net::URLSessionTask&, const QByteArray&) {}
  virtual void sessionDidComplete(net::URLSessionTask&, const std::optional<basis::Error>&) {}

protected:
  // Adds what a subclass needs inside a property's element; the base handles
  // "group-member-set" and "resourcetype". Returns a child to put inside, or none.
  virtual std::optional<net::XMLElement> elementForProperty(const QString& property,
                                                            const basis::Value& value,
                                                            net::XMLElement& parent);
  // Log prefix "ClassName (name)".
  QString logPrefix() const;
  // A request refused before it reached the wire: the error becomes the last error, the
  // last response is cleared, and deliver runs on the response queue (at once without one).
  void deliverRefusal(const basis::Error& error, std::function<void()> deliver);

private:
  struct Signal;
  struct Pending;
  friend class WebDAVSessionDelegate;

  void startSerialized(Pending pending);
  void finishAndStartNext();
  void signalActiveSerializedRequestIfNeeded();
  void sendUnserialized(const std::optional<net::URLRequest>& request,
                        const std::optional<QStringList>& scopes, TaskDidAdd onTaskDidAdd,
                        FetchCompletion completion, ErrorCallback onError);
  void authorizeRequest(std::shared_ptr<net::URLRequest> request,
                        const std::optional<QStringList>& scopes, TaskDidAdd onTaskDidAdd,
                        FetchCompletion completion, ErrorCallback onError);
  void authorizeGoogle(std::shared_ptr<net::URLRequest> request,
                       std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                       const std::optional<QStringList>& scopes, TaskDidAdd onTaskDidAdd,
                       FetchCompletion completion, ErrorCallback onError);
  void authorizeMicrosoft(std::shared_ptr<net::URLRequest> request,
                          std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                          const std::optional<QStringList>& scopes, TaskDidAdd onTaskDidAdd,
                          FetchCompletion completion, ErrorCallback onError);
  void handleMicrosoftError(const basis::Error& failure, bool accountMissing,
                            std::shared_ptr<net::URLRequest> request,
                            std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                            QStringList requestScopes, const std::optional<QStringList>& scopes,
                            TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                            ErrorCallback onError, bool downloading);
  // Asks the delegate for an authorization with more scopes, then authorizes again.
  void reauthenticateOAuth(const std::optional<QStringList>& scopes,
                           std::shared_ptr<net::URLRequest> request, TaskDidAdd onTaskDidAdd,
                           FetchCompletion completion, ErrorCallback onError);
  void sendAuthorizedOAuthRequestIfActive(const net::URLRequest& request, TaskDidAdd onTaskDidAdd,
                                          FetchCompletion completion, ErrorCallback onError,
                                          bool downloading);
  void lookUpOAuth(std::shared_ptr<net::URLRequest> request,
                   const std::optional<QStringList>& scopes, TaskDidAdd onTaskDidAdd,
                   FetchCompletion completion, ErrorCallback onError);
  void sendAuthorizedRequest(const net::URLRequest& request, TaskDidAdd onTaskDidAdd,
                             FetchCompletion completion, ErrorCallback onError);
  void deliverTerminalError(const basis::Error& error,
                            const std::optional<net::URLRequest>& request, bool downloading,
                            const ErrorCallback& onError);
  void deliverFailure(const std::optional<basis::Error>& error,
                      const std::optional<net::URLRequest>& request, bool downloading,
                      const ErrorCallback& onError, bool onResponseQueue);
  void onResponseQueue(std::function<void()> block);
  void dataCompleted(const net::URLRequest& request, const QByteArray& body,
                     const std::optional<net::HTTPURLResponse>& response,
                     const std::optional<basis::Error>& error, FetchCompletion completion,
                     ErrorCallback onError);
  void downloadCompleted(const net::URLRequest& request, const QString& temporaryFile,
                         const std::optional<net::HTTPURLResponse>& response,
                         const std::optional<basis::Error>& error, FetchCompletion completion,
                         ErrorCallback onError);
  void logRequest(const net::URLRequest& request);
  void sendXML(std::optional<net::URLRequest> request, const QByteArray& body,
               FetchCompletion completion, ErrorCallback onError);
  void answerCredentialChallenge(
      const net::AuthenticationChallenge& challenge, const basis::Url& url, bool forTrust,
      std::function<void(net::ChallengeDisposition, std::optional<net::Credential>)> completion);
  void storeParseError(const std::optional<basis::Error>& error);
  std::optional<net::XMLElement> parseXMLRoot(const QByteArray& body,
                                              std::optional<basis::Error>& error);

  mutable std::recursive_mutex mutex_;
  std::optional<QString> name_;
  std::weak_ptr<WebDAVClientDelegate> delegate_;
  std::optional<basis::DispatchQueue> responseQueue_;
  basis::DispatchQueue sessionQueue_;
  std::shared_ptr<net::URLSession> session_;
  std::shared_ptr<WebDAVSessionDelegate> sessionDelegate_;
  QString sessionDebugUID_;
  QString method_;
  QString url_;
  QStringList properties_;
  std::optional<basis::Error> error_;
  std::optional<net::HTTPURLResponse> response_;
  std::optional<QByteArray> fetchedData_;
  std::optional<basis::Url> fileDownloadURL_;
  std::shared_ptr<net::URLSessionTask> fetchTask_;
  std::shared_ptr<net::URLSessionTask> downloadTask_;
  bool useDownloadTask_ = false;
  bool oAuthTested_ = false;
  bool cleaningUpAndDisposing_ = false;
  bool didTerminate_ = false;
  std::optional<net::Credential> lastUsedBasicAuthCredentials_;
  std::optional<net::AuthScheme> lastProtectionSpaceUsed_;
  std::optional<basis::Value::Dictionary> resultsDict_;
  std::optional<basis::Date> requestTime_;
  std::optional<basis::Date> responseTime_;
  QList<std::function<void()>> pendingRequests_;
  bool requestInFlight_ = false;
  std::shared_ptr<Signal> activeSignal_;
  bool cleanupResponseAfterCompletion_ = false;
  std::shared_ptr<WebDAVOauthRequestWrapper> oAuthWrapper_;
  std::atomic<bool> userAborted_ = false;
  mutable std::mutex pushMutex_;
  std::optional<QString> authorizationForPushCancellation_;
};

} // namespace zentact
