#pragma once
// Real CardDAV peers for the sync engine's tests: Radicale (with a password file) and
// Xandikos, each started on loopback on a private port with temporary storage, and a
// fixture that runs an account's task against them and waits for each run to end.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace carddavtest {

using namespace zentact;

enum class Peer { radicale, xandikos };

inline const char* peerName(Peer peer) {
  return peer == Peer::radicale ? "Radicale" : "Xandikos";
}

// The first of the fixed loopback ports of the peer tests: ZENTACT_TEST_PORT_BASE when
// set (checkouts that run the tests side by side each take their own), else 23131. All
// of them lie below the ephemeral range, where no other socket is handed the port.
inline int testPortBase() {
  bool ok = false;
  const int base = qEnvironmentVariableIntValue("ZENTACT_TEST_PORT_BASE", &ok);
  return ok && base > 1024 && base <= 32000 ? base : 23131;
}

// Whether something accepts connections on the loopback port.
inline bool portAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return open;
}

// One server process; stopped (by its own process id) when destroyed.
class DavServer {
public:
  DavServer(Peer peer, int port) : peer_(peer), port_(port) {
    // A port someone else answers on would hand the test another server's cards.
    if (portAnswers(port)) return;
    folder_ = basis::testing::makeTempDir(QStringLiteral("carddav-peer"));
    QStringList arguments;
    QString program;
    if (peer == Peer::radicale) {
      program = QStringLiteral("/usr/bin/radicale");
      QFile users(folder_ + QStringLiteral("/users"));
      (void)users.open(QIODevice::WriteOnly);
      users.write("user:pw\n");
      users.close();
      QFile config(folder_ + QStringLiteral("/config"));
      (void)config.open(QIODevice::WriteOnly);
      config.write(
          QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\n"
                         "htpasswd_filename = %2/users\nhtpasswd_encryption = plain\n"
                         "[storage]\nfilesystem_folder = %2/store\n[logging]\nlevel = warning\n")
              .arg(port)
              .arg(folder_)
              .toUtf8());
      config.close();
      arguments = {QStringLiteral("--config"), folder_ + QStringLiteral("/config")};
    } else {
      program = QStringLiteral("/usr/bin/xandikos");
      arguments = {QStringLiteral("-d"),        folder_ + QStringLiteral("/store"),
                   QStringLiteral("-l"),        QStringLiteral("127.0.0.1"),
                   QStringLiteral("-p"),        QString::number(port),
                   QStringLiteral("--defaults")};
    }
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    process_.waitForStarted(30000);
    // Waiting for a child process to listen is not a timing assumption of the code under
    // test: the tests only start once the server answers.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!portAnswers(port) && std::chrono::steady_clock::now() < limit &&
           process_.state() != QProcess::NotRunning)
      QThread::msleep(50);
    started_ = process_.state() != QProcess::NotRunning && portAnswers(port);
  }
  ~DavServer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(5000)) process_.kill();
      process_.waitForFinished(5000);
    }
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
  }
  bool started() const { return started_; }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  // Where the server keeps its default address book.
  QString bookPath() const {
    return peer_ == Peer::radicale ? QStringLiteral("/user/book/")
                                   : QStringLiteral("/user/contacts/addressbook/");
  }
  // Makes Radicale's default address book (Xandikos has one from the start).
  bool makeDefaultBook() {
    if (peer_ == Peer::xandikos) return true;
    return curl({QStringLiteral("-X"), QStringLiteral("MKCOL"), QStringLiteral("--data-binary"),
                 QStringLiteral("<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" "
                                "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
                                "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                                "<d:displayname>Book</d:displayname></d:prop></d:set></d:mkcol>"),
                 base() + bookPath()})
        .startsWith("201");
  }
  // Runs curl as another client of the server: the status code, then the body.
  QByteArray curl(QStringList arguments) const {
    QProcess process;
    arguments.prepend(QStringLiteral("%{http_code}\n"));
    arguments.prepend(QStringLiteral("-w"));
    arguments.prepend(QStringLiteral("-o/dev/null"));
    arguments.prepend(QStringLiteral("-s"));
    arguments << QStringLiteral("-u") << QStringLiteral("user:pw");
    process.start(QStringLiteral("/usr/bin/curl"), arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput().trimmed();
  }
  QByteArray put(const QString& href, const QByteArray& card, const QString& ifMatch = {}) const {
    QStringList arguments = {QStringLiteral("-X"),
                             QStringLiteral("PUT"),
                             QStringLiteral("-H"),
                             QStringLiteral("Content-Type: text/vcard"),
                             QStringLiteral("--data-binary"),
                             QString::fromUtf8(card)};
    if (!ifMatch.isEmpty())
      arguments << QStringLiteral("-H") << QStringLiteral("If-Match: ") + ifMatch;
    arguments << base() + href;
    return curl(arguments);
  }
  // The body of a GET, empty when the resource is missing.
  QByteArray get(const QString& href) const {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/curl"),
                  {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-u"),
                   QStringLiteral("user:pw"), base() + href});
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
  }
  // The answer of a PROPFIND of the properties, as text.
  QString propfind(const QString& href, int depth, const QString& props) const {
    QProcess process;
    process.start(
        QStringLiteral("/usr/bin/curl"),
        {QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("user:pw"),
         QStringLiteral("-X"), QStringLiteral("PROPFIND"), QStringLiteral("-H"),
         QStringLiteral("Depth: %1").arg(depth), QStringLiteral("-H"),
         QStringLiteral("Content-Type: text/xml"), QStringLiteral("--data-binary"),
         QStringLiteral("<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                        "<d:prop>%1</d:prop></d:propfind>")
             .arg(props),
         base() + href});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
  }
  // Makes an address book with a name, then gives it a description (Xandikos keeps no
  // description from an extended MKCOL); the MKCOL's status.
  QByteArray makeBook(const QString& href, const QString& name, const QString& description) const {
    const auto made =
        curl({QStringLiteral("-X"), QStringLiteral("MKCOL"), QStringLiteral("-H"),
              QStringLiteral("Content-Type: text/xml"), QStringLiteral("--data-binary"),
              QStringLiteral("<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" "
                             "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
                             "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                             "<d:displayname>%1</d:displayname></d:prop></d:set></d:mkcol>")
                  .arg(name),
              base() + href});
    curl(
        {QStringLiteral("-X"), QStringLiteral("PROPPATCH"), QStringLiteral("-H"),
         QStringLiteral("Content-Type: text/xml"), QStringLiteral("--data-binary"),
         QStringLiteral("<?xml version=\"1.0\"?><d:propertyupdate xmlns:d=\"DAV:\" "
                        "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
                        "<c:addressbook-description>%1</c:addressbook-description></d:prop></d:set>"
                        "</d:propertyupdate>")
             .arg(description),
         base() + href});
    return made;
  }
  // The hrefs of the cards in the collection.
  QStringList members(const QString& collection) const {
    QProcess process;
    process.start(
        QStringLiteral("/usr/bin/curl"),
        {QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("user:pw"),
         QStringLiteral("-X"), QStringLiteral("PROPFIND"), QStringLiteral("-H"),
         QStringLiteral("Depth: 1"), QStringLiteral("-H"), QStringLiteral("Content-Type: text/xml"),
         QStringLiteral("--data-binary"),
         QStringLiteral("<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop></d:propfind>"),
         base() + collection});
    process.waitForFinished(30000);
    const QString body = QString::fromUtf8(process.readAllStandardOutput());
    QStringList hrefs;
    static const QRegularExpression href(QStringLiteral("<(?:[a-zA-Z0-9]+:)?href>([^<]*)</"));
    for (auto it = href.globalMatch(body); it.hasNext();) {
      const QString h = it.next().captured(1);
      if (!h.endsWith(u'/')) hrefs.append(h);
    }
    return hrefs;
  }

private:
  Peer peer_;
  int port_;
  QString folder_;
  QProcess process_;
  bool started_ = false;
};

inline QByteArray cardText(const QString& uid, const QString& name, const QString& extra = {}) {
  return QStringLiteral(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\n%3END:VCARD\r\n")
      .arg(uid, name, extra)
      .toUtf8();
}

class CardDAVFixture : public tasktest::TaskFixture {
protected:
  // An account of the server with the typed address and its password in the keychain.
  std::shared_ptr<CardDAVSyncTask> makeTask(const QString& typed, const QString& url = {}) {
    service = account(QStringLiteral("carddav-account"), kCardDAVServiceName, 900);
    service->setValue(QStringLiteral("urlAlternate"), typed);
    if (!url.isEmpty()) service->setValue(QStringLiteral("url"), url);
    service->setMaskedLogin(QStringLiteral("user"));
    RemoteServiceTask::setPassword(QStringLiteral("pw"), *service, std::nullopt);
    EXPECT_TRUE(main()->save());
    task = std::make_shared<CardDAVSyncTask>();
    task->setUid(service->uid());
    task->setRemoteService(service);
    manager->addTask(task, delegate);
    return task;
  }
  // Runs the task once and waits for the run to end; the state it ended in.
  RemoteServiceState runOnce(double realSeconds = 120) {
    const auto before = delegate->calls.size();
    task->setNextWakeup(now());
    manager->wakeup();
    auto ended = [&] {
      for (auto i = before; i < delegate->calls.size(); ++i)
        if (delegate->calls[i].startsWith(QStringLiteral("state ")) &&
            delegate->calls[i] != QStringLiteral("state RUNNING"))
          return true;
      return false;
    };
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!ended() && std::chrono::steady_clock::now() < limit) {
      fixture.loop.drain();
      if (!ended()) fixture.loop.pumpUntil(ended, 0.05);
    }
    fixture.loop.drain();
    EXPECT_TRUE(ended()) << "the run did not end";
    return task->syncState();
  }
  // The cards of the account's books in the main context, by uid.
  QMap<QString, std::shared_ptr<ContactMO>> cards() {
    QMap<QString, std::shared_ptr<ContactMO>> found;
    main()->refreshAllObjects();
    auto request = ContactMO::fetchRequest();
    for (const auto& object : main()->fetch(request)) {
      auto card = std::dynamic_pointer_cast<ContactMO>(object);
      if (card && !card->isDeleted() && card->realSyncableInfo())
        found.insert(card->realSyncableInfo()->uid(), card);
    }
    return found;
  }
  std::shared_ptr<BookMO> onlyBook() {
    main()->refreshAllObjects();
    std::shared_ptr<BookMO> found;
    for (const auto& container :
         service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all))
      if (auto book = container->realObjectData(); book && !book->isDeleted()) found = book;
    return found;
  }

  std::shared_ptr<RemoteServiceMO> service;
  std::shared_ptr<CardDAVSyncTask> task;
};

} // namespace carddavtest
