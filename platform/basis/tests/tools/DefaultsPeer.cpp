// The second process of the preference tests: it opens a suite under the same
// ZENTACT_HOME as the test and plays one role.
//
//   zentact_defaults_peer <suite> answer
//       observes "fromParent", writes "fromPeer" = "hello", waits for "fromParent" to
//       become "reply", and checks that its own view then holds both keys.
//   zentact_defaults_peer <suite> write-many <prefix> <count>
//       writes <prefix>0 ... <prefix><count-1> (each one write of its own).
//
// Exit status 0 when the role succeeded, 1 on a failure (with a line on stderr),
// 2 for bad arguments.

#include "basis/defaults/UserDefaults.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

using basis::KeyValueChange;
using basis::UserDefaults;
using basis::Value;

namespace {
int fail(const char* message) {
  std::fprintf(stderr, "zentact_defaults_peer: %s\n", message);
  return 1;
}

int answer(UserDefaults& defaults) {
  std::mutex mutex;
  std::condition_variable arrived;
  bool replied = false;
  auto token = defaults.observe(QStringLiteral("fromParent"), [&](const KeyValueChange& change) {
    std::lock_guard lock(mutex);
    replied = replied || change.newValue == Value("reply");
    arrived.notify_all();
  });
  defaults.set(QStringLiteral("fromPeer"), Value("hello"));
  {
    // The bound only keeps a broken build from hanging; the wait ends when the
    // parent's write arrives.
    std::unique_lock lock(mutex);
    if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return replied; }))
      return fail("the parent's write never arrived");
  }
  if (defaults.objectForKey(QStringLiteral("fromPeer")) != Value("hello") ||
      defaults.objectForKey(QStringLiteral("fromParent")) != Value("reply"))
    return fail("the merged view lacks a key");
  return 0;
}

int writeMany(UserDefaults& defaults, const QString& prefix, int count) {
  for (int i = 0; i < count; ++i) defaults.set(prefix + QString::number(i), Value(i));
  return 0;
}
} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  auto defaults = UserDefaults::suite(QString::fromLocal8Bit(argv[1]));
  if (!defaults) return fail("the suite name was refused");
  const QByteArray role = argv[2];
  if (role == "answer" && argc == 3) return answer(*defaults);
  if (role == "write-many" && argc == 5)
    return writeMany(*defaults, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
  return 2;
}
