#include "updater/installer/DetachedProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace zentact {

bool spawnDetached(const QStringList& arguments, const std::optional<ProcessUser>& user) {
  if (arguments.isEmpty()) return false;
  // Everything the children need is prepared before fork: only async-signal-safe calls after it.
  std::vector<std::string> storage;
  for (const QString& argument : arguments) storage.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string userName = user ? user->userName.toStdString() : std::string();
  const std::string home = user ? "HOME=" + user->homeDirectory.toStdString() : std::string();

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    auto fail = [&](int error) {
      (void)!::write(pipeFds[1], &error, sizeof error);
      ::_exit(127);
    };
    if (::setsid() < 0) fail(errno);
    const pid_t grandchild = ::fork();
    if (grandchild < 0) fail(errno);
    if (grandchild > 0) ::_exit(0);
    ::signal(SIGHUP, SIG_IGN);
    if (user) {
      const int groupsOk = userName.empty() ? ::setgroups(0, nullptr)
                                            : ::initgroups(userName.c_str(), user->groupIdentifier);
      if (groupsOk != 0 || ::setgid(user->groupIdentifier) != 0 ||
          ::setuid(user->userIdentifier) != 0)
        fail(errno);
      if (user->homeDirectory.size() > 0) ::putenv(const_cast<char*>(home.c_str()));
    }
    // A detached process keeps none of its starter's streams: a pipe whose reader has
    // gone (the terminal or program that started the application) would kill it with
    // SIGPIPE at its first diagnostic line.
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      if (devNull > STDERR_FILENO) ::close(devNull);
    }
    ::execv(argv[0], argv.data());
    fail(errno);
  }
  ::close(pipeFds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  int error = 0;
  ssize_t n;
  do {
    n = ::read(pipeFds[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zentact
