#include "SharedAttachmentFetcher.h"

#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/url/Url.h"
#include "net/http/URLError.h"
#include "net/session/URLSession.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <mutex>

namespace zentact {

namespace {

constexpr long long kBadServerResponse = -1011;
constexpr long long kDataLengthExceedsMaximum = -1103;

bool isCloudDocumentLink(const QString& link) {
  auto withoutTopLevel = [](const QString& host) { return host.left(host.lastIndexOf(u'.')); };
  return link.startsWith(QStringLiteral("https://") +
                         withoutTopLevel(FileAttachmentExtraMO::kDocsHost)) ||
         link.startsWith(QStringLiteral("https://") +
                         withoutTopLevel(FileAttachmentExtraMO::kDriveHost));
}

bool isWebURL(const basis::Url& url) {
  const QString scheme = url.scheme().value_or(QString()).toLower();
  return (scheme == u"http" || scheme == u"https") && url.host();
}

long long maximumFileSize() {
  const auto value =
      basis::UserDefaults::standard()->integerForKey(SharedAttachmentFetcher::kMaximumFileSizeKey);
  return value > 0 ? value : SharedAttachmentFetcher::kDefaultMaximumFileSize;
}

QString fileURLText(const QString& path) {
  return basis::Url::fromFilePath(path).absoluteString();
}

// One download: the body streams into a temporary file beside its target, which is
// renamed over the target once the body is complete.
struct Download {
  QString target;
  std::unique_ptr<QTemporaryFile> file;
  long long limit = 0;
  long long received = 0;
  std::optional<basis::Error> refusal;
  std::function<void(std::optional<basis::Error>)> done;
};

// Runs on the session's delegate queue.
class DownloadDelegate : public net::URLSessionDelegate {
public:
  void start(net::URLSession& session, const basis::Url& url, Download download) {
    auto task = session.dataTask(net::URLRequest(url));
    {
      std::lock_guard lock(mutex_);
      downloads_.insert(task->taskIdentifier(), std::make_shared<Download>(std::move(download)));
    }
    task->resume();
  }

  void didReceiveResponse(net::URLSessionTask& task,
                          const net::HTTPURLResponse& response) override {
    auto d = find(task);
    if (!d || d->refusal) return;
    const int status = response.statusCode();
    if (status < 200 || status > 299) {
      refuse(task, *d, kBadServerResponse);
      return;
    }
    d->file = std::make_unique<QTemporaryFile>(QFileInfo(d->target).absolutePath() +
                                               QStringLiteral("/.download-XXXXXX"));
    if (!d->file->open()) {
      d->file.reset();
      refuse(task, *d, net::URLError::CannotWriteToFile);
    }
  }

  void didReceiveData(net::URLSessionTask& task, const QByteArray& data) override {
    auto d = find(task);
    if (!d || d->refusal || !d->file) return;
    d->received += data.size();
    if (d->received > d->limit) {
      refuse(task, *d, kDataLengthExceedsMaximum);
      return;
    }
    if (d->file->write(data) != data.size()) refuse(task, *d, net::URLError::CannotWriteToFile);
  }

  void didComplete(net::URLSessionTask& task, const std::optional<basis::Error>& error) override {
    std::shared_ptr<Download> d;
    {
      std::lock_guard lock(mutex_);
      d = downloads_.take(task.taskIdentifier());
    }
    if (!d) return;
    if (d->refusal || error) {
      d->file.reset(); // removes the temporary file
      d->done(d->refusal ? d->refusal : error);
      return;
    }
    if (!d->file) {
      // An answer without a body still makes an empty file.
      d->file = std::make_unique<QTemporaryFile>(QFileInfo(d->target).absolutePath() +
                                                 QStringLiteral("/.download-XXXXXX"));
      if (!d->file->open()) {
        d->done(net::makeURLError(net::URLError::CannotWriteToFile));
        return;
      }
    }
    d->done(place(*d));
  }

private:
  std::shared_ptr<Download> find(net::URLSessionTask& task) {
    std::lock_guard lock(mutex_);
    return downloads_.value(task.taskIdentifier());
  }
  static void refuse(net::URLSessionTask& task, Download& d, long long code) {
    d.refusal = net::makeURLError(code, task.originalRequest().url().absoluteString());
    task.cancel();
  }
  // Moves the finished body to its target, replacing a file (never a directory) there.
  static std::optional<basis::Error> place(Download& d) {
    QString failure;
    const QString temporary = d.file->fileName();
    if (!d.file->flush()) failure = d.file->errorString();
    d.file->close();
    if (failure.isEmpty() && !QFileInfo::exists(temporary)) {
      logError([&] {
        return QStringLiteral("AttachmentFetcher: Downloaded file at path does not exist: ") +
               temporary;
      });
      return std::nullopt;
    }
    const QFileInfo target(d.target);
    if (failure.isEmpty() && !QDir().mkpath(target.absolutePath()))
      failure = QStringLiteral("could not create ") + target.absolutePath();
    if (failure.isEmpty() && target.exists() && !target.isDir() && !QFile::remove(d.target))
      failure = QStringLiteral("could not remove the file in the way");
    if (failure.isEmpty() && !d.file->rename(d.target))
      failure = d.file->errorString().isEmpty() ? QStringLiteral("could not move the file")
                                                : d.file->errorString();
    if (!failure.isEmpty()) {
      logError([&] {
        return QStringLiteral("AttachmentFetcher: Unable to save file for ") +
               fileURLText(d.target) + QStringLiteral(": ") + failure;
      });
      basis::Value::Dictionary info;
      info.insert(QString::fromLatin1(basis::kLocalizedDescriptionKey), failure);
      return basis::Error(net::kURLErrorDomain, net::URLError::CannotWriteToFile,
                          basis::Value(info));
    }
    d.file->setAutoRemove(false);
    logError(
        [&] { return QStringLiteral("AttachmentFetcher: file saved: ") + fileURLText(d.target); });
    return std::nullopt;
  }

  std::mutex mutex_;
  QHash<std::uint64_t, std::shared_ptr<Download>> downloads_;
};

} // namespace

struct SharedAttachmentFetcher::State {
  basis::DispatchQueue serialQueue{QStringLiteral("SharedAttachmentFetcher.serialQueue")};
  std::shared_ptr<DownloadDelegate> delegate = std::make_shared<DownloadDelegate>();
  net::URLSession session{net::URLSessionConfiguration{}, delegate,
                          basis::DispatchQueue(QStringLiteral("SharedAttachmentFetcher.session"))};
  // Read and written only on serialQueue.
  QStringList pendingFetch;
  QStringList fetchingPaths;
};

SharedAttachmentFetcher::SharedAttachmentFetcher() : state_(std::make_shared<State>()) {}
SharedAttachmentFetcher::~SharedAttachmentFetcher() = default;

std::shared_ptr<SharedAttachmentFetcher> SharedAttachmentFetcher::make() {
  return std::shared_ptr<SharedAttachmentFetcher>(new SharedAttachmentFetcher());
}

SharedAttachmentFetcher& SharedAttachmentFetcher::shared() {
  // Never destroyed: a download may still report back while the process exits, and a
  // fetcher torn down by static destruction would be used after it was freed.
  static auto* fetcher = new std::shared_ptr<SharedAttachmentFetcher>(make());
  return **fetcher;
}

void SharedAttachmentFetcher::fetchExternallyHostedAttachment(
    const FileAttachmentExtraMO& attachment) {
  if (const auto link = attachment.externalURL()) fetchLink(*link);
}

void SharedAttachmentFetcher::fetchLink(const QString& link) {
  if (link.startsWith(FileAttachmentExtraMO::kResourceScheme)) return;
  if (isCloudDocumentLink(link)) {
    logDetailed([&] { return QStringLiteral("AttachmentFetcher: ignored google docs: ") + link; });
    return;
  }
  const auto path = FileAttachmentExtraMO::pathForGlobalFileURL(link);
  const auto url = basis::Url::fromString(link);
  if (!path || !url || !isWebURL(*url)) return;
  if (QFileInfo::exists(*path)) {
    logDetailed([&] {
      return QStringLiteral("AttachmentFetcher: attachment already exists: ") +
             url->absoluteString();
    });
    return;
  }
  std::weak_ptr<SharedAttachmentFetcher> weak = weak_from_this();
  state_->serialQueue.async([weak, link] {
    if (auto self = weak.lock()) self->add(link);
  });
}

void SharedAttachmentFetcher::add(const QString& link) {
  auto& s = *state_;
  if (s.pendingFetch.contains(link) || s.fetchingPaths.contains(link)) return;
  s.pendingFetch.append(link);
  logDetailed([&] { return QStringLiteral("AttachmentFetcher: added: ") + link; });
  if (s.pendingFetch.size() == 1) {
    logDetailed([] { return QStringLiteral("AttachmentFetcher: Started"); });
    startNextFetch();
  }
}

void SharedAttachmentFetcher::startNextFetch() {
  std::weak_ptr<SharedAttachmentFetcher> weak = weak_from_this();
  state_->serialQueue.async([weak] {
    if (auto self = weak.lock()) self->takeNext();
  });
}

void SharedAttachmentFetcher::takeNext() {
  auto& s = *state_;
  if (s.pendingFetch.isEmpty()) return;
  const QString link = s.pendingFetch.takeFirst();
  const auto path = FileAttachmentExtraMO::pathForGlobalFileURL(link);
  const auto url = basis::Url::fromString(link);
  s.fetchingPaths.append(link);
  std::weak_ptr<SharedAttachmentFetcher> weak = weak_from_this();
  const basis::DispatchQueue queue = s.serialQueue;
  auto done = [weak, queue, link, url](std::optional<basis::Error> error) {
    if (error)
      logInfo([&] {
        return QStringLiteral("AttachmentFetcher: error fetching file: ") +
               (url ? url->absoluteString() : link) + QStringLiteral(", error: ") +
               error->localizedDescription();
      });
    queue.async([weak, link] {
      if (auto self = weak.lock()) self->finish(link);
    });
  };
  if (!path || !url) {
    done(net::makeURLError(net::URLError::BadURL, link));
    return;
  }
  Download download;
  download.target = *path;
  download.limit = maximumFileSize();
  download.done = std::move(done);
  s.delegate->start(s.session, *url, std::move(download));
}

void SharedAttachmentFetcher::finish(const QString& link) {
  state_->fetchingPaths.removeAll(link);
  startNextFetch();
}

QStringList SharedAttachmentFetcher::pendingFetch() const {
  return state_->serialQueue.sync([this] { return state_->pendingFetch; });
}

QStringList SharedAttachmentFetcher::fetchingPaths() const {
  return state_->serialQueue.sync([this] { return state_->fetchingPaths; });
}

} // namespace zentact
