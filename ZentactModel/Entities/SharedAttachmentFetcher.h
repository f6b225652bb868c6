#pragma once
// SharedAttachmentFetcher: the one downloader of the process for attachments kept at a
// web address. It stores each file in the attachment store folder under the global
// file name of its link (FileAttachmentExtraMO::pathForGlobalFileURL) and never touches
// the attachment record: the record learns that its file is there the next time
// haveAttachmentOnDisk looks.
//
// Only http and https links are fetched; resource links, cloud documents and any other
// scheme are ignored. A link already waiting or being downloaded is not queued again;
// a link whose file exists is skipped. Each download streams to a temporary file in the
// store folder and stops, leaving nothing behind, when the body grows beyond the size
// cap (the user default kMaximumFileSizeKey, 100 MiB when unset) or the answer is not a
// 2xx (redirects are not followed). The file then replaces whatever file was at its
// path; a directory there makes the download fail.
//
// Threads: fetchExternallyHostedAttachment runs on the caller's thread (the queue of the
// record's context) and reads only the record's link there; from then on only the link
// travels. The two lists live on the serial queue "SharedAttachmentFetcher.serialQueue";
// downloads report back to it. Work queued there holds the fetcher weakly.

#include <QString>
#include <QStringList>

#include <memory>

namespace net {
class URLSession;
}

namespace zentact {

class FileAttachmentExtraMO;

class SharedAttachmentFetcher : public std::enable_shared_from_this<SharedAttachmentFetcher> {
public:
  static inline const QString kMaximumFileSizeKey =
      QStringLiteral("AttachmentFetcherMaximumFileSize");
  static constexpr long long kDefaultMaximumFileSize = 100LL * 1024 * 1024;

  // The process's fetcher, made on first use and kept for the life of the process.
  static SharedAttachmentFetcher& shared();
  static std::shared_ptr<SharedAttachmentFetcher> make();
  ~SharedAttachmentFetcher();

  // Queues the download of the record's file when one is needed.
  void fetchExternallyHostedAttachment(const FileAttachmentExtraMO& attachment);
  void fetchLink(const QString& link);

  // The links waiting, oldest first, and those being downloaded (read on the serial
  // queue; do not call from it).
  QStringList pendingFetch() const;
  QStringList fetchingPaths() const;

private:
  SharedAttachmentFetcher();
  struct State;
  void add(const QString& link);
  void startNextFetch();
  void takeNext();
  void finish(const QString& link);
  std::shared_ptr<State> state_;
};

} // namespace zentact
