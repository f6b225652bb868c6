#pragma once
// Internal to the store: thin RAII over one SQLite connection and its prepared
// statements. Every value reaches SQL as a bound parameter; only names from the model
// (checked to be identifiers when the model loads) are ever put into statement text.
//
// A Connection is used by one thread at a time (the store serialises its users).
// Failures throw SqliteException carrying the extended result code.

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store::sql {

class SqliteException : public basis::Exception {
public:
  SqliteException(int extendedCode, const QString& message)
      : Exception(message), code_(extendedCode) {}
  // The extended result code (SQLITE_BUSY is 5, SQLITE_CORRUPT 11, SQLITE_NOTADB 26).
  int code() const { return code_; }

private:
  int code_;
};

class Statement {
public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept
      : db_(other.db_), stmt_(other.stmt_), text_(std::move(other.text_)) {
    other.stmt_ = nullptr;
  }
  Statement(const Statement&) = delete;
  ~Statement();

  // Binding is 1-based, as in SQLite.
  void bind(int index, const basis::Value& value);
  void bindInt(int index, long long value);
  void bindText(int index, const QString& text);
  void bindNull(int index);
  // Steps once; true while there is a row.
  bool step();
  // Steps to the end (for statements without rows).
  void run();
  // Ready to step again with no parameters bound.
  void reset();
  // Ready to step again keeping the bindings, for loops that bind every parameter anew.
  void rewind();

  int columnCount() const;
  bool isNull(int column) const;
  long long columnInt(int column) const;
  double columnDouble(int column) const;
  QString columnText(int column) const;
  QByteArray columnBlob(int column) const;
  // The column as a Value by its storage class (integer, real, text, blob, null).
  basis::Value columnValue(int column) const;

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  // The UTF-8 of the texts bound, by parameter: SQLite reads them in place until they
  // are rebound.
  std::vector<QByteArray> text_;
};

class Connection {
public:
  enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };
  // Opens with extended result codes on and the given busy timeout in milliseconds.
  Connection(const QString& path, Mode mode, int busyTimeoutMs);
  ~Connection();
  Connection(const Connection&) = delete;

  // A statement from the connection's cache (reset and cleared of bindings), or a new
  // one. The cache holds statements by their text.
  Statement& cached(const QString& sql);
  Statement prepare(const QString& sql);
  void exec(const QString& sql);
  long long changes() const;
  long long lastInsertRowId() const;
  sqlite3* handle() const { return db_; }
  [[noreturn]] void fail(int code, const QString& what) const;

private:
  sqlite3* db_ = nullptr;
  QHash<QString, std::shared_ptr<Statement>> cache_;
};

// The text a string comparison works on, as the predicate evaluator prepares it:
// options 4 (normalised) leaves it as it is; 1 (case) and 2 (diacritics) fold; no
// options gives NFC.
QString preparedText(QStringView text, unsigned options);

// The functions and the collation that translated predicates and sorts use:
//   zfold(text, options)            preparedText() of the text
//   zregexp(pattern, text, options) 1 when the whole text matches the ICU pattern (case-
//                                   insensitive with option 1, both diacritic-folded
//                                   with option 2, raw with option 4)
//   COLLATE ZCOMPARE                texts in NFC, compared by UTF-16 units
void registerFunctions(sqlite3* db);

} // namespace store::sql
