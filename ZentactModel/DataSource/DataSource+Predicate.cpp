#include "DataSource.h"

#include "DataSourceObjectAttribute.h"

#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"

#include "basis/text/CaseMapping.h"

namespace zentact {

namespace {

// Search templates parsed once per thread, by search type and title-only mode.
QHash<QString, predicate::PredicatePtr>& predicateCache() {
  thread_local QHash<QString, predicate::PredicatePtr> cache;
  return cache;
}

bool isPrefixCharacter(QChar c) {
  if (c == QLatin1Char(' ')) return false;
  if (c.isSpace() || c.isDigit()) return true;
  return QStringLiteral("!@#<>{}[]|~%()").contains(c);
}

bool isAllDigitsIgnoringHyphens(const QString& text) {
  QString rest;
  for (QChar c : text)
    if (c != QLatin1Char('-') && !c.isSpace()) rest.append(c);
  if (rest.isEmpty()) return false;
  return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
}

bool containsFolded(const QString& haystack, const QString& needle) {
  const auto options = basis::FoldCase | basis::FoldDiacritics;
  return basis::folded(haystack, options).contains(basis::folded(needle, options));
}

basis::Value stringArray(const QStringList& texts) {
  basis::Value::Array out;
  out.reserve(texts.size());
  for (const auto& text : texts) out.append(basis::Value(text));
  return basis::Value(out);
}

basis::Error fetchError(const basis::Exception& e) {
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("NSLocalizedDescription"), basis::Value(e.message()));
  return basis::Error(QStringLiteral("DataSourceFetch"), 1, basis::Value(info));
}

predicate::PredicatePtr conjunction(const QList<predicate::PredicatePtr>& parts) {
  QList<predicate::PredicatePtr> set;
  for (const auto& p : parts)
    if (p) set.append(p);
  if (set.isEmpty()) return nullptr;
  if (set.size() == 1) return set.first();
  return predicate::Predicate::andPredicate(set);
}

} // namespace

std::optional<QString> DataSource::normalizedSearchString(const QString& text,
                                                          bool searchTitleOnly) {
  if (text.isEmpty()) return std::nullopt;
  const QString result = searchTitleOnly ? text.trimmed() : normalizedString(text).trimmed();
  if (result.isEmpty()) return std::nullopt;
  return result;
}

std::optional<QString> DataSource::normalizedCandidateSearchString(const QString& text,
                                                                   bool searchTitleOnly) {
  auto normalized = normalizedSearchString(text, searchTitleOnly);
  if (!normalized) return std::nullopt;
  if (!searchTitleOnly) return QLatin1Char(' ') + *normalized + QLatin1Char(' ');
  return normalized;
}

predicate::PredicatePtr DataSource::searchDBPredicateUsingBestSearchType(const QString& input,
                                                                         bool searchTitleOnly) {
  QString text = input.trimmed();
  if (text.isEmpty()) return nullptr;
  auto type = DataSourceSearchType::allWords;
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
    text.remove(QLatin1Char('"'));
    type = DataSourceSearchType::phrase;
  }
  if (!text.isEmpty() && !isAllDigitsIgnoringHyphens(text) && isPrefixCharacter(text.front()))
    type = DataSourceSearchType::leadingSymbol;
  return searchDBPredicate(text, type, searchTitleOnly);
}

predicate::PredicatePtr DataSource::searchDBPredicate(const QString& text,
                                                      DataSourceSearchType type,
                                                      bool searchTitleOnly) {
  const auto normalized = normalizedSearchString(text, searchTitleOnly);
  if (!normalized) return nullptr;
  const QString key = (searchTitleOnly ? QStringLiteral("titleOnlysearchDBPredicateForString-")
                                       : QStringLiteral("searchDBPredicateForString-")) +
                      QString::number(static_cast<qint64>(type));
  const QString keyPath = searchTitleOnly ? ContactAttribute::localTitleSearchText()
                                          : ContactAttribute::localSearchText();
  auto& cache = predicateCache();
  auto templ = cache.value(key);
  if (!templ) {
    const QString options = searchTitleOnly ? QStringLiteral("cd") : QStringLiteral("n");
    const QString format = type == DataSourceSearchType::doesNotContain
                               ? QStringLiteral("NOT (%K contains[") + options +
                                     QStringLiteral("] $normalizedSearchString)")
                               : QStringLiteral("%K contains[") + options +
                                     QStringLiteral("] $normalizedSearchString");
    templ = predicate::Predicate::withFormat(format, {keyPath});
    cache.insert(key, templ);
  }
  auto with = [&](const QString& value) {
    return templ->withSubstitutionVariables(
        {{QStringLiteral("normalizedSearchString"), basis::KeyValue(basis::Value(value))}});
  };
  if (type != DataSourceSearchType::allWords && type != DataSourceSearchType::leadingSymbol) {
    QString value = *normalized;
    if (type == DataSourceSearchType::phrase && !searchTitleOnly) value.prepend(QLatin1Char(' '));
    return with(value);
  }
  QList<predicate::PredicatePtr> words;
  const auto pieces = normalized->split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    QString word = pieces[i];
    if (type == DataSourceSearchType::leadingSymbol && !searchTitleOnly && i > 0)
      word.prepend(QLatin1Char(' '));
    words.append(with(word));
  }
  return conjunction(words);
}

bool DataSource::searchStringMatchesCandidate(const QString& search, const QString& candidate,
                                              DataSourceSearchType type, bool searchTitleOnly) {
  const auto normalized = normalizedSearchString(search, searchTitleOnly);
  const auto text = normalizedCandidateSearchString(candidate, searchTitleOnly);
  if (!normalized || !text) return false;
  if (type == DataSourceSearchType::allWords || type == DataSourceSearchType::leadingSymbol) {
    const auto pieces = normalized->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      QString word = pieces[i];
      if (type == DataSourceSearchType::leadingSymbol && !searchTitleOnly && i > 0)
        word.prepend(QLatin1Char(' '));
      if (!containsFolded(*text, word)) return false;
    }
    return !pieces.isEmpty();
  }
  QString value = *normalized;
  if (type == DataSourceSearchType::phrase && !searchTitleOnly) value.prepend(QLatin1Char(' '));
  const bool found = containsFolded(*text, value);
  return type == DataSourceSearchType::doesNotContain ? !found : found;
}

std::optional<QStringList> DataSource::searchWordsForSearchDBPredicate() const {
  if (!searchDBPredicate_) return std::nullopt;
  QList<predicate::PredicatePtr> parts{searchDBPredicate_};
  if (auto compound =
          std::dynamic_pointer_cast<const predicate::CompoundPredicate>(searchDBPredicate_))
    parts = compound->subpredicates();
  QStringList words;
  for (const auto& part : parts) {
    auto comparison = std::dynamic_pointer_cast<const predicate::ComparisonPredicate>(part);
    if (!comparison) continue;
    const auto& left = comparison->leftExpression();
    const auto& right = comparison->rightExpression();
    if (left->type() != predicate::ExpressionType::KeyPath ||
        left->keyPath() != ContactAttribute::localSearchText() ||
        right->type() != predicate::ExpressionType::ConstantValue)
      continue;
    if (const auto* value = right->constantValue().valueIf())
      if (auto text = value->toString()) words.append(text->trimmed());
  }
  return words;
}

QList<std::shared_ptr<BookMO>> DataSource::visibleContainers(
    bool includeDisabled, bool includeUnchecked, const store::ManagedObjectContextPtr& context) {
  QList<std::shared_ptr<BookMO>> books;
  QList<store::ManagedObjectPtr> fetched;
  try {
    auto request = store::FetchRequest(QStringLiteral("Book"));
    request.relationshipKeyPathsForPrefetching = {QStringLiteral("objectInfo"),
                                                  QStringLiteral("objectInfo.ownedBy")};
    fetched = context->fetch(request);
  } catch (const basis::Exception& e) {
    logError([&] {
      return QStringLiteral("Could not fetch visible containers for data source %1. error=%2")
          .arg(name_, e.message());
    });
    if (databaseFetchErrorHandler) databaseFetchErrorHandler(fetchError(e));
    return books;
  }
  auto delegate = exclusionDelegate_.lock();
  for (const auto& object : fetched) {
    auto book = std::dynamic_pointer_cast<BookMO>(object);
    if (!book || !book->subscribedTo()) continue;
    if (!includeDisabled) {
      auto mirror = book->realSyncableInfo();
      auto owner = mirror ? mirror->ownedBy() : nullptr;
      if (owner && !owner->serviceEnabledAndNotPendingAdditionBool()) continue;
    }
    if (!includeUnchecked && book->localIsUncheckedBool()) continue;
    if (delegate && delegate->shouldExcludeContainer(*this, book->toIdentifyInfo(), context))
      continue;
    books.append(book);
  }
  return books;
}

QSet<QString> DataSource::visibleContainerPathUIDs(const store::ManagedObjectContextPtr& context) {
  QSet<QString> paths;
  for (const auto& book : visibleContainers(false, false, context)) {
    const auto path = book->containerPathToServiceUID();
    if (!path.isEmpty()) paths.insert(path);
  }
  return paths;
}

std::optional<DataSourcePrePostPredicates> DataSource::visibleContainersPredicate(
    const DataSourceSnapshotProtocol& snapshot, const store::ManagedObjectContextPtr& context) {
  const auto main = mainContext();
  predicate::PredicatePtr fetchPredicate, postPredicate;
  std::optional<QSet<QString>> paths;
  const bool reuse = cachedVisibleContainersPredicate_ && !needsToRefreshContainersPredicate_ &&
                     (context == dataSourceContext() || context == main);
  if (reuse) {
    fetchPredicate = cachedVisibleContainersPredicate_;
    postPredicate = cachedPostVisibleServicesPredicate_;
    paths = visibleContainerPathUIDs();
  } else {
    // Containers are read where the rows live: the main-queue context when this context
    // is one of its children or shares its store.
    auto readContext = context;
    if (main && context != main) {
      bool underMain = context->persistentStore() == main->persistentStore() && !context->parent();
      for (auto parent = context->parent(); parent; parent = parent->parent())
        if (parent == main) underMain = true;
      if (underMain) readContext = main;
    }
    // The rows admitted come from every container the flags let in; the visible paths,
    // which decide the copy kept of identical cards, only from strictly visible ones.
    QSet<QString> uids, admittedPaths, pathSet;
    auto collect = [&] {
      const auto books = visibleContainers(snapshot.includeDisabledServices(),
                                           snapshot.includeUncheckedContainers(), readContext);
      for (const auto& book : books) {
        if (auto mirror = book->realSyncableInfo()) uids.insert(mirror->uid());
        admittedPaths.insert(book->containerPathToServiceUID());
      }
      pathSet = admittedPaths;
      if (snapshot.includeDisabledServices() || snapshot.includeUncheckedContainers() ||
          snapshot.includeHiddenContainers()) {
        pathSet.clear();
        for (const auto& book : visibleContainers(false, false, readContext))
          pathSet.insert(book->containerPathToServiceUID());
      }
    };
    readContext->performAndWait(collect);
    fetchPredicate = predicate::Predicate::withFormat(
        QStringLiteral("%K.%K.%K IN %@"),
        {ContactAttribute::parentContainerDirect(), ContactAttribute::objectInfo(),
         ContactAttribute::uid(), stringArray(QStringList(uids.begin(), uids.end()))});
    postPredicate = predicate::Predicate::withFormat(
        QStringLiteral("%K IN %@"),
        {CommonChildAttribute::containerPathToServiceUID(),
         stringArray(QStringList(admittedPaths.begin(), admittedPaths.end()))});
    paths = pathSet;
    if (context == dataSourceContext()) {
      cachedVisibleContainersPredicate_ = fetchPredicate;
      cachedPostVisibleServicesPredicate_ = postPredicate;
      {
        std::lock_guard lock(visibleMutex_);
        visibleContainerPathUIDs_ = pathSet;
      }
      needsToRefreshContainersPredicate_ = false;
    }
  }
  const bool noRestriction =
      (snapshot.includeUncheckedContainers() && snapshot.includeDisabledServices() &&
       snapshot.includeHiddenContainers() && !exclusionDelegate_.lock()) ||
      (snapshot.combineIdenticalItems() && snapshot.includeHiddenContainers());
  if (noRestriction) return std::nullopt;
  return DataSourcePrePostPredicates{fetchPredicate, postPredicate, paths};
}

DataSourcePrePostPredicates DataSource::singleContainerPredicate(
    const std::shared_ptr<BookMO>& book) {
  auto mirror = book->realSyncableInfo();
  const QString uid = mirror ? mirror->uid() : QString();
  const QString path = book->containerPathToServiceUID();
  return {predicate::Predicate::withFormat(
              QStringLiteral("%K.%K.%K == %@"),
              {ContactAttribute::parentContainerDirect(), ContactAttribute::objectInfo(),
               ContactAttribute::uid(), basis::Value(uid)}),
          predicate::Predicate::withFormat(
              QStringLiteral("%K == %@"),
              {CommonChildAttribute::containerPathToServiceUID(), basis::Value(path)}),
          QSet<QString>{path}};
}

DataSourcePrePostPredicates DataSource::effectiveDBPredicate(
    const std::shared_ptr<BookMO>& container, const DataSourceSnapshotProtocol& snapshot,
    const store::ManagedObjectContextPtr& context) {
  std::optional<DataSourcePrePostPredicates> containers =
      container ? std::optional(singleContainerPredicate(container))
                : visibleContainersPredicate(snapshot, context);
  DataSourcePrePostPredicates result;
  result.dbFetchPredicate = conjunction({smartGroupDBPredicate_, snapshot.tagPredicate(),
                                         containers ? containers->dbFetchPredicate : nullptr,
                                         contactTypePredicate(), searchDBPredicate_});
  result.postDbObjsPredicate = containers ? containers->postDbObjsPredicate : nullptr;
  return result;
}

QList<std::shared_ptr<ContactMO>> DataSource::fetchDBEntities(
    const predicate::PredicatePtr& predicate, const store::ManagedObjectContextPtr& context,
    int fetchLimit, bool* failed) {
  QList<std::shared_ptr<ContactMO>> cards;
  if (failed) *failed = false;
  try {
    auto request = store::FetchRequest(QStringLiteral("Contact"));
    request.predicate = predicate;
    request.relationshipKeyPathsForPrefetching =
        QStringList{ContactAttribute::fields(), ContactAttribute::objectInfo()} +
        extraPrefetchedRelationships_;
    if (fetchLimit > 0) request.fetchLimit = fetchLimit;
    for (const auto& object : context->fetch(request))
      if (auto card = std::dynamic_pointer_cast<ContactMO>(object)) cards.append(card);
  } catch (const basis::Exception& e) {
    logError([&] { return QStringLiteral("fetchDBEntities error ") + e.message(); });
    if (databaseFetchErrorHandler) databaseFetchErrorHandler(fetchError(e));
    cards.clear();
    if (failed) *failed = true;
  }
  return cards;
}

predicate::PredicatePtr DataSource::tagIsSetPredicate() {
  return predicate::Predicate::withFormat(
      QStringLiteral("(%K != nil) || (%K != nil)"),
      {ContactAttribute::tags(), ContactAttribute::localTags()});
}

predicate::PredicatePtr DataSource::tagPostDataObjectPredicateForTags(const QStringList& tags) {
  if (tags.isEmpty()) return nullptr;
  return predicate::Predicate::withFormat(
      QStringLiteral("ANY %K IN %@ OR ANY %K IN %@"),
      {DataSourceObjectAttribute::tagArrayUnsorted(), stringArray(tags),
       DataSourceObjectAttribute::localTagArrayUnsorted(), stringArray(tags)});
}

predicate::PredicatePtr DataSource::contactTypePredicate() {
  return predicate::Predicate::withFormat(QStringLiteral("%K != %d"),
                                          {ContactAttribute::contactType(), 2});
}

predicate::PredicatePtr DataSource::effectivePostDataObjectPredicate() const {
  return conjunction({smartGroupPostPredicate_, tagPostPredicate_});
}

DataSourceObjects DataSource::filterRows(const DataSourceObjects& rows,
                                         const predicate::PredicatePtr& predicate) const {
  if (!predicate) return rows;
  DataSourceObjects kept;
  bool logged = false;
  for (const auto& row : rows) {
    try {
      if (predicate->evaluate(basis::KeyValue(basis::KeyValueObject(row)))) kept.append(row);
    } catch (const basis::Exception& e) {
      // A row the predicate cannot be read on is left out; one line per filtering.
      if (!logged) {
        logged = true;
        logWarn([&] {
          return QStringLiteral("datasource: (%1) row predicate failed, row left out: %2")
              .arg(name_, e.message());
        });
      }
    }
  }
  return kept;
}

} // namespace zentact
