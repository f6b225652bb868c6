#include "store/sql/Sqlite.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Normalization.h"
#include "basis/text/Regex.h"

#include <sqlite3.h>

#include <algorithm>

namespace store::sql {

Statement::~Statement() {
  if (stmt_) {
    sqlite3_finalize(stmt_);
  }
}

namespace {

[[noreturn]] void failOn(sqlite3* db, int code, const QString& what) {
  const int extended = db ? sqlite3_extended_errcode(db) : code;
  const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  throw SqliteException(extended ? extended : code, what + QStringLiteral(": ") + detail);
}

} // namespace

void Statement::bind(int index, const basis::Value& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case basis::Value::Type::Null:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case basis::Value::Type::Bool:
      rc = sqlite3_bind_int64(stmt_, index, *v.toBool() ? 1 : 0);
      break;
    case basis::Value::Type::Integer:
      if (v.isUnsigned() && !v.toInt64()) {
        // Above int64: SQLite has no unsigned integers; a real keeps the order.
        rc = sqlite3_bind_double(stmt_, index, *v.toDouble());
      } else {
        rc = sqlite3_bind_int64(stmt_, index, *v.toInt64());
      }
      break;
    case basis::Value::Type::Real:
      rc = sqlite3_bind_double(stmt_, index, *v.toDouble());
      break;
    case basis::Value::Type::Date:
      rc = sqlite3_bind_double(stmt_, index, v.toDate()->secondsSinceReferenceDate());
      break;
    case basis::Value::Type::String:
      bindText(index, *v.stringIf());
      return;
    case basis::Value::Type::Data: {
      const QByteArray& data = *v.dataIf();
      rc = sqlite3_bind_blob64(stmt_, index, data.constData(), sqlite3_uint64(data.size()),
                               SQLITE_TRANSIENT);
      break;
    }
    case basis::Value::Type::Array:
    case basis::Value::Type::Dictionary:
      throw SqliteException(SQLITE_MISMATCH,
                            QStringLiteral("a collection cannot be bound to a statement"));
  }
  if (rc != SQLITE_OK) {
    failOn(db_, rc, QStringLiteral("bind"));
  }
}

void Statement::bindInt(int index, long long value) {
  if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) {
    failOn(db_, rc, QStringLiteral("bind"));
  }
}

void Statement::bindText(int index, const QString& text) {
  // Bound in the store's own encoding and kept here, so SQLite neither copies the text
  // nor converts it again when it writes the row.
  QByteArray utf8 = text.toUtf8();
  int rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) {
    failOn(db_, rc, QStringLiteral("bind"));
  }
  if (std::size_t(index) >= text_.size()) {
    text_.resize(std::size_t(index) + 1);
  }
  text_[std::size_t(index)] = std::move(utf8);
}

void Statement::bindNull(int index) {
  sqlite3_bind_null(stmt_, index);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    return false;
  }
  const int extended = sqlite3_extended_errcode(db_);
  const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
  sqlite3_reset(stmt_);
  throw SqliteException(extended, QStringLiteral("step: ") + message);
}

void Statement::run() {
  while (step()) {}
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() {
  sqlite3_reset(stmt_);
}

int Statement::columnCount() const {
  return sqlite3_column_count(stmt_);
}
bool Statement::isNull(int c) const {
  return sqlite3_column_type(stmt_, c) == SQLITE_NULL;
}
long long Statement::columnInt(int c) const {
  return sqlite3_column_int64(stmt_, c);
}
double Statement::columnDouble(int c) const {
  return sqlite3_column_double(stmt_, c);
}

QString Statement::columnText(int c) const {
  // Read in the store's own encoding: SQLite hands out the row's bytes without a
  // converted copy.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
  const int bytes = sqlite3_column_bytes(stmt_, c);
  return p ? QString::fromUtf8(p, bytes) : QString();
}

QByteArray Statement::columnBlob(int c) const {
  const void* p = sqlite3_column_blob(stmt_, c);
  const int bytes = sqlite3_column_bytes(stmt_, c);
  return QByteArray(static_cast<const char*>(p), bytes);
}

basis::Value Statement::columnValue(int c) const {
  switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER:
      return basis::Value(static_cast<long long>(sqlite3_column_int64(stmt_, c)));
    case SQLITE_FLOAT:
      return basis::Value(sqlite3_column_double(stmt_, c));
    case SQLITE_TEXT:
      return basis::Value(columnText(c));
    case SQLITE_BLOB:
      return basis::Value(columnBlob(c));
    default:
      return basis::Value();
  }
}

Connection::Connection(const QString& path, Mode mode, int busyTimeoutMs) {
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::ReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
    case Mode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
  }
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
    const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteException(extended, QStringLiteral("open %1: %2").arg(path, message));
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  registerFunctions(db_);
}

Connection::~Connection() {
  cache_.clear();
  sqlite3_close_v2(db_);
}

Statement& Connection::cached(const QString& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    (*it)->reset();
    return **it;
  }
  auto stmt = std::make_shared<Statement>(prepare(sql));
  cache_.insert(sql, stmt);
  return *stmt;
}

Statement Connection::prepare(const QString& sql) {
  sqlite3_stmt* stmt = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    failOn(db_, rc, QStringLiteral("prepare"));
  }
  return Statement(db_, stmt);
}

void Connection::exec(const QString& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    throw SqliteException(sqlite3_extended_errcode(db_), text);
  }
}

long long Connection::changes() const {
  return sqlite3_changes64(db_);
}
long long Connection::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_);
}
void Connection::fail(int code, const QString& what) const {
  failOn(db_, code, what);
}

QString preparedText(QStringView text, unsigned options) {
  if (options & 4) {
    return text.toString();
  }
  basis::FoldOptions fold = 0;
  if (options & 1) {
    fold |= basis::FoldCase;
  }
  if (options & 2) {
    fold |= basis::FoldDiacritics;
  }
  return fold ? basis::folded(text, fold) : basis::normalized(text, basis::NormalizationForm::NFC);
}

namespace {

QString argText(sqlite3_value* v) {
  const void* p = sqlite3_value_text16(v);
  return p ? QString(reinterpret_cast<const QChar*>(p), sqlite3_value_bytes16(v) / 2) : QString();
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const unsigned options = unsigned(sqlite3_value_int(argv[1]));
  // ASCII text is its own normal form and has no diacritics: only case folding can
  // change it. Most texts are ASCII, and a scan calls this once per row.
  const auto* utf8 = sqlite3_value_text(argv[0]);
  const int length = sqlite3_value_bytes(argv[0]);
  if (utf8 && std::all_of(utf8, utf8 + length, [](unsigned char c) { return c < 0x80; })) {
    if (options & 4 || !(options & 1) ||
        std::none_of(utf8, utf8 + length, [](unsigned char c) { return c >= 'A' && c <= 'Z'; })) {
      sqlite3_result_value(ctx, argv[0]);
      return;
    }
    std::string lower(reinterpret_cast<const char*>(utf8), std::size_t(length));
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') {
        c = char(c - 'A' + 'a');
      }
    }
    sqlite3_result_text(ctx, lower.data(), length, SQLITE_TRANSIENT);
    return;
  }
  const QString out = preparedText(argText(argv[0]), options);
  sqlite3_result_text16(ctx, out.utf16(), int(out.size() * 2), SQLITE_TRANSIENT);
}

QString diacriticFolded(const QString& text, unsigned options) {
  return !(options & 4) && (options & 2) ? basis::folded(text, basis::FoldDiacritics) : text;
}

void regexFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  const unsigned options = unsigned(sqlite3_value_int(argv[2]));
  // The compiled pattern stays with the statement while its argument is constant.
  auto* regex = static_cast<basis::Regex*>(sqlite3_get_auxdata(ctx, 0));
  if (!regex) {
    const bool caseless = !(options & 4) && (options & 1);
    std::optional<basis::Regex> compiled = basis::Regex::tryCompile(
        diacriticFolded(argText(argv[0]), options),
        caseless ? basis::Regex::Options(basis::Regex::CaseInsensitive) : basis::Regex::Options(0));
    if (!compiled) {
      sqlite3_result_int(ctx, 0);
      return;
    }
    regex = new basis::Regex(std::move(*compiled));
    sqlite3_set_auxdata(ctx, 0, regex, [](void* p) { delete static_cast<basis::Regex*>(p); });
    regex = static_cast<basis::Regex*>(sqlite3_get_auxdata(ctx, 0));
    if (!regex) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
  }
  sqlite3_result_int(ctx,
                     regex->matchesEntirely(diacriticFolded(argText(argv[1]), options)) ? 1 : 0);
}

int compareCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  // ASCII is in NFC and orders the same by bytes and by UTF-16 units, so most names
  // compare without a conversion: a shared ASCII start, then ASCII (or the end) where
  // the texts part and one place further, since a combining mark right after the
  // parting character would join it.
  const int shared = std::min(lengthA, lengthB);
  int i = 0;
  while (i < shared && x[i] == y[i] && x[i] < 0x80) {
    ++i;
  }
  auto asciiAt = [](const unsigned char* p, int length, int at) {
    return at >= length || p[at] < 0x80;
  };
  if (asciiAt(x, lengthA, i) && asciiAt(y, lengthB, i) && asciiAt(x, lengthA, i + 1) &&
      asciiAt(y, lengthB, i + 1)) {
    if (i < shared) {
      return x[i] < y[i] ? -1 : 1;
    }
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
  }
  const QString p = basis::normalized(QString::fromUtf8(reinterpret_cast<const char*>(x), lengthA),
                                      basis::NormalizationForm::NFC);
  const QString q = basis::normalized(QString::fromUtf8(reinterpret_cast<const char*>(y), lengthB),
                                      basis::NormalizationForm::NFC);
  const int c = p.compare(q);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

void registerFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, "zfold", 2, flags, nullptr, foldFunction, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "zregexp", 3, flags, nullptr, regexFunction, nullptr, nullptr,
                             nullptr);
  sqlite3_create_collation_v2(db, "ZCOMPARE", SQLITE_UTF8, nullptr, compareCollation, nullptr);
}

} // namespace store::sql
