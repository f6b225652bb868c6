#include "updater/installer/HelperClient.h"

#include "updater/installer/LauncherServiceMain.h"
#include "updater/installer/LocalChannel.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QFile>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace zentact {
namespace {

using R = VantoAppBundleReplacementLaunchResult;
using Phase = VantoAppBundleInstallerLaunchPhase;

// Only the latest arm's timer may fire, and at most one per watchdog.
class Watchdog : public std::enable_shared_from_this<Watchdog> {
public:
  void arm(std::uint64_t nanoseconds, Phase phase, std::function<void(Phase)> handler) {
    std::uint64_t generation;
    {
      std::lock_guard guard(lock_);
      if (didFinish_) return;
      generation = ++generation_;
    }
    if (nanoseconds == 0) return;
    std::weak_ptr<Watchdog> weak = weak_from_this();
    basis::DispatchQueue::global().asyncAfter(
        double(nanoseconds) / 1e9, [weak, generation, phase, handler] {
          if (auto self = weak.lock(); self && self->consume(generation)) handler(phase);
        });
  }
  void pause() {
    std::lock_guard guard(lock_);
    ++generation_;
  }
  void cancel() {
    std::lock_guard guard(lock_);
    ++generation_;
    didFinish_ = true;
  }

private:
  bool consume(std::uint64_t generation) {
    std::lock_guard guard(lock_);
    if (didFinish_ || generation != generation_) return false;
    didFinish_ = true;
    return true;
  }
  std::mutex lock_;
  std::uint64_t generation_ = 0;
  bool didFinish_ = false;
};

class Session {
public:
  explicit Session(std::function<void(const R&)> completion) : completion_(std::move(completion)) {}
  void setConnection(std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection> connection) {
    std::lock_guard guard(lock_);
    connection_ = std::move(connection);
  }
  void finish(const R& result) {
    std::function<void(const R&)> completion;
    std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection> connection;
    {
      std::lock_guard guard(lock_);
      if (didComplete_) return;
      didComplete_ = true;
      completion = std::move(completion_);
      connection = std::move(connection_);
    }
    if (connection) connection->invalidate();
    completion(result);
  }

private:
  std::mutex lock_;
  std::function<void(const R&)> completion_;
  std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection> connection_;
  bool didComplete_ = false;
};

class SocketConnection final : public VantoAppBundleInstallerLauncherServiceConnection {
public:
  SocketConnection(QString executable,
                   VantoAppBundleInstallerLauncherServiceConnectionMaking::ErrorHandler onError,
                   LaunchProgressHandler onProgress)
      : executable_(std::move(executable)),
        onError_(std::move(onError)),
        onProgress_(std::move(onProgress)) {}
  ~SocketConnection() override { invalidate(); }

  void resume() override {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kLauncherServiceSocket);
    const QByteArray path = QFile::encodeName(executable_);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t child = 0;
    const bool started =
        posix_spawn(&child, path.constData(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (!started) {
      ::close(fds[0]);
      return;
    }
    std::lock_guard guard(lock_);
    fd_ = fds[0];
    child_ = child;
  }

  bool launchReplacement(const basis::Value& message, const std::function<void()>& didSubmitRequest,
                         std::function<void(const R&)> reply) override {
    int fd;
    pid_t child;
    {
      std::lock_guard guard(lock_);
      fd = fd_;
      child = child_;
    }
    if (fd < 0) return false;
    didSubmitRequest();
    if (!writeFrame(fd, message)) {
      onError_({Phase::xpcConnection, QStringLiteral("VantoLicensing.LauncherConnection"), 4097,
                QStringLiteral("The installer launcher XPC connection was interrupted.")});
      return true;
    }
    // The reader owns the descriptor's far end until the service hangs up or answers.
    std::thread([fd, child, reply = std::move(reply), onError = onError_,
                 onProgress = onProgress_] {
      bool answered = false;
      while (const auto frame = readFrame(fd)) {
        if (frame->contains(QStringLiteral("reply"))) {
          answered = true;
          reply(launchResultFromXpcDictionary((*frame)["reply"]));
          break;
        }
        if (const auto progress = launchProgressFromXpcDictionary((*frame)["progress"]))
          onProgress(*progress);
      }
      if (!answered)
        onError({Phase::xpcConnection, QStringLiteral("VantoLicensing.LauncherConnection"), 4097,
                 QStringLiteral("The installer launcher XPC connection was interrupted.")});
      ::close(fd);
      int status = 0;
      ::waitpid(child, &status, 0);
    }).detach();
    std::lock_guard guard(lock_);
    handedOff_ = true;
    return true;
  }

  void invalidate() override {
    std::lock_guard guard(lock_);
    if (fd_ >= 0) {
      // Ends the reader's wait (or closes an unused socket, which lets the service exit).
      ::shutdown(fd_, SHUT_RDWR);
      if (!handedOff_) {
        ::close(fd_);
        int status = 0;
        ::waitpid(child_, &status, 0);
      }
      fd_ = -1;
    }
  }

private:
  QString executable_;
  VantoAppBundleInstallerLauncherServiceConnectionMaking::ErrorHandler onError_;
  LaunchProgressHandler onProgress_;
  std::mutex lock_;
  int fd_ = -1;
  pid_t child_ = 0;
  bool handedOff_ = false;
};

} // namespace

VantoAppBundleSocketLauncherServiceConnectionFactory::
    VantoAppBundleSocketLauncherServiceConnectionFactory(QString serviceExecutable)
    : serviceExecutable_(std::move(serviceExecutable)) {}

std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection>
VantoAppBundleSocketLauncherServiceConnectionFactory::makeConnection(
    const QString&, ErrorHandler errorHandler, LaunchProgressHandler progressHandler) {
  if (::access(QFile::encodeName(serviceExecutable_).constData(), X_OK) != 0) return nullptr;
  return std::make_shared<SocketConnection>(serviceExecutable_, std::move(errorHandler),
                                            std::move(progressHandler));
}

VantoAppBundleXPCUpdateHelperLauncher::VantoAppBundleXPCUpdateHelperLauncher(
    std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnectionMaking> factory,
    QString serviceName, std::uint64_t preAuthorizationTimeoutNanoseconds,
    std::uint64_t postAuthorizationTimeoutNanoseconds)
    : factory_(std::move(factory)),
      serviceName_(std::move(serviceName)),
      preAuthorizationTimeoutNanoseconds_(preAuthorizationTimeoutNanoseconds),
      postAuthorizationTimeoutNanoseconds_(postAuthorizationTimeoutNanoseconds) {}

void VantoAppBundleXPCUpdateHelperLauncher::launchReplacement(
    const VantoAppBundleReplacementRequest& request, LaunchProgressHandler progressHandler,
    Completion completion) {
  auto watchdog = std::make_shared<Watchdog>();
  auto session =
      std::make_shared<Session>([watchdog, completion = std::move(completion)](const R& result) {
        watchdog->cancel();
        completion(result);
      });
  std::weak_ptr<Session> weakSession = session;
  auto timedOut = [weakSession](Phase phase) {
    if (auto s = weakSession.lock()) s->finish(R::timedOut(phase));
  };
  const std::uint64_t post = postAuthorizationTimeoutNanoseconds_;
  auto connection = factory_->makeConnection(
      serviceName_,
      [session](const VantoAppBundleInstallerFailureDiagnostic& diagnostic) {
        session->finish(R::protocolFailure(diagnostic));
      },
      [progressHandler, watchdog, timedOut,
       post](const VantoAppBundleInstallerLaunchProgress& progress) {
        progressHandler(progress);
        using K = VantoAppBundleInstallerLaunchProgress::Kind;
        if (progress.kind == K::authorizationEnded)
          watchdog->arm(post, Phase::postAuthorization, timedOut);
        else if (progress.kind == K::authorizationBegan)
          watchdog->pause();
      });
  if (!connection) {
    session->finish(R::helperUnavailable());
    return;
  }
  session->setConnection(connection);
  const basis::Value message = VantoAppBundleXPCReplacementMessage{request}.propertyList();
  connection->resume();
  const std::uint64_t pre = preAuthorizationTimeoutNanoseconds_;
  const bool sent = connection->launchReplacement(
      message, [watchdog, pre, timedOut] { watchdog->arm(pre, Phase::preAuthorization, timedOut); },
      [session](const R& result) { session->finish(result); });
  if (!sent) session->finish(R::helperUnavailable());
}

} // namespace zentact
