#pragma once
// PaginatedNetworkRequest: a paged JSON listing read page by page. Each step GETs the
// current URL, decodes the page, hands back its items and asks the caller's builder for
// the next page's URL; no URL ends the listing. A failed step leaves the iterator on the
// same page, so the next call retries it.
//
// The page type decodes from JSON (jsonDecode) and has `using Item` and `items()`.
//
// Thread-safety: the request is a value; an iterator belongs to the task that iterates.

#include "basis/tasks/Task.h"
#include "basis/values/JsonCoding.h"
#include "net/session/URLSession.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zentact {

class PaginatedNetworkError : public basis::Exception {
public:
  // The page's status was not exactly 200 (redirects the session did not follow too).
  struct StatusCode {
    net::HTTPURLResponse response;
  };
  // The session failed the transfer.
  struct UrlError {
    basis::Error error;
  };
  // The body did not decode into the page type.
  struct DecodeError {
    QString message;
  };
  using Case = std::variant<StatusCode, UrlError, DecodeError>;

  explicit PaginatedNetworkError(Case value)
      : basis::Exception(describe(value)), case_(std::move(value)) {}
  const Case& value() const { return case_; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&case_);
  }

private:
  static QString describe(const Case& value) {
    if (const auto* e = std::get_if<StatusCode>(&value)) {
      return QStringLiteral("HTTP status ") + QString::number(e->response.statusCode());
    }
    if (const auto* e = std::get_if<UrlError>(&value)) return e->error.localizedDescription();
    return std::get<DecodeError>(value).message;
  }
  Case case_;
};

template <class Page>
class PaginatedNetworkRequest {
public:
  using Item = typename Page::Item;
  // The URL just read and its page; none when the listing is complete.
  using NextPageURLBuilder = std::function<std::optional<basis::Url>(
      const std::optional<basis::Url>&, const std::optional<Page>&)>;

  PaginatedNetworkRequest(basis::Url initialURL, std::shared_ptr<net::URLSession> session,
                          NextPageURLBuilder nextPageURLBuilder)
      : initialURL_(std::move(initialURL)),
        session_(std::move(session)),
        nextPageURLBuilder_(std::move(nextPageURLBuilder)) {}

  class Iterator {
  public:
    // The items of the next page, or none once the listing is complete.
    basis::Task<std::optional<QList<Item>>> next() {
      if (!currentURL_) co_return std::nullopt;
      std::optional<net::DataResponse> answer;
      try {
        answer = co_await session_->data(net::URLRequest(*currentURL_));
      } catch (const basis::ErrorException& failure) {
        throw PaginatedNetworkError(PaginatedNetworkError::UrlError{failure.error()});
      }
      if (answer->response.statusCode() != 200) {
        throw PaginatedNetworkError(PaginatedNetworkError::StatusCode{answer->response});
      }
      std::optional<Page> page;
      try {
        page = basis::decodeJsonBytes<Page>(answer->body);
      } catch (const basis::Exception& failure) {
        throw PaginatedNetworkError(PaginatedNetworkError::DecodeError{failure.message()});
      }
      currentURL_ = nextPageURLBuilder_(currentURL_, page);
      co_return page->items();
    }

  private:
    friend class PaginatedNetworkRequest;
    Iterator(std::optional<basis::Url> url, std::shared_ptr<net::URLSession> session,
             NextPageURLBuilder builder)
        : currentURL_(std::move(url)),
          session_(std::move(session)),
          nextPageURLBuilder_(std::move(builder)) {}

    std::optional<basis::Url> currentURL_;
    std::shared_ptr<net::URLSession> session_;
    NextPageURLBuilder nextPageURLBuilder_;
  };

  // Each iterator starts again from the first page.
  Iterator makeAsyncIterator() const {
    return Iterator(initialURL_, session_, nextPageURLBuilder_);
  }

private:
  basis::Url initialURL_;
  std::shared_ptr<net::URLSession> session_;
  NextPageURLBuilder nextPageURLBuilder_;
};

} // namespace zentact
