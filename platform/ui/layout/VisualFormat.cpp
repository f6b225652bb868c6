#include "ui/layout/VisualFormat.h"

#include "ui/layout/LayoutItem.h"

#include <optional>

namespace ui {

namespace {

constexpr double kStandardSiblingSpace = 8;
constexpr double kStandardSuperviewSpace = 20;

struct Predicate {
  LayoutRelation relation = LayoutRelation::equal;
  double constant = 0;
  LayoutItem* view = nullptr;
  LayoutPriority priority = kLayoutPriorityRequired;
};

// One spacing between two elements of the line: standard, flush, or predicates.
struct Connection {
  bool standard = false;
  std::vector<Predicate> predicates;
};

class Parser {
public:
  Parser(const QString& format, const QMap<QString, double>& metrics,
         const QMap<QString, LayoutItem*>& views)
      : format_(format), metrics_(metrics), views_(views) {}

  std::vector<LayoutConstraintPtr> parse() {
    if (format_.startsWith(QLatin1String("H:"))) {
      pos_ = 2;
    } else if (format_.startsWith(QLatin1String("V:"))) {
      vertical_ = true;
      pos_ = 2;
    }
    bool leadingSuperview = false;
    std::optional<Connection> pending;
    if (peek('|')) {
      ++pos_;
      leadingSuperview = true;
      pending = connection();
    }
    LayoutItem* previous = nullptr;
    while (true) {
      if (!peek('[')) fail(QStringLiteral("Expected a view"));
      std::vector<LayoutConstraintPtr> sizes;
      LayoutItem* view = viewElement(sizes);
      if (!previous && leadingSuperview) {
        connect(superviewOf(view), true, view, *pending, kStandardSuperviewSpace);
      } else if (previous) {
        connect(previous, false, view, *pending, kStandardSiblingSpace);
      }
      result_.insert(result_.end(), sizes.begin(), sizes.end());
      previous = view;
      if (atEnd()) break;
      pending = connection();
      if (peek('|')) {
        ++pos_;
        connectToEnd(previous, superviewOf(previous), *pending);
        if (!atEnd()) fail(QStringLiteral("Expected the end of the format after '|'"));
        break;
      }
    }
    return std::move(result_);
  }

private:
  [[noreturn]] void fail(const QString& reason) const {
    throw VisualFormatError(reason, format_, pos_);
  }
  bool atEnd() const { return pos_ >= format_.size(); }
  bool peek(char c) const { return !atEnd() && format_[pos_] == QLatin1Char(c); }
  void expect(char c) {
    if (!peek(c)) fail(QStringLiteral("Expected '%1'").arg(QLatin1Char(c)));
    ++pos_;
  }

  LayoutAttribute leadingEdge() const {
    return vertical_ ? LayoutAttribute::top : LayoutAttribute::leading;
  }
  LayoutAttribute trailingEdge() const {
    return vertical_ ? LayoutAttribute::bottom : LayoutAttribute::trailing;
  }
  LayoutAttribute dimension() const {
    return vertical_ ? LayoutAttribute::height : LayoutAttribute::width;
  }

  LayoutItem* superviewOf(LayoutItem* view) const {
    LayoutItem* superview = view->layoutParent();
    if (!superview) fail(QStringLiteral("Unable to interpret '|': the view has no superview"));
    return superview;
  }

  QString identifier() {
    const int start = pos_;
    while (!atEnd() && (format_[pos_].isLetterOrNumber() || format_[pos_] == QLatin1Char('_')))
      ++pos_;
    if (pos_ == start || format_[start].isDigit()) {
      pos_ = start;
      fail(QStringLiteral("Expected a name"));
    }
    return format_.mid(start, pos_ - start);
  }

  std::optional<double> numberHere() {
    const int start = pos_;
    while (!atEnd() && (format_[pos_].isDigit() || format_[pos_] == QLatin1Char('.'))) ++pos_;
    if (pos_ == start) return std::nullopt;
    bool ok = false;
    const double value = format_.mid(start, pos_ - start).toDouble(&ok);
    if (!ok) {
      pos_ = start;
      fail(QStringLiteral("Expected a number"));
    }
    return value;
  }

  // A number or a metric.
  double constant() {
    if (auto value = numberHere()) return *value;
    const int start = pos_;
    const QString name = identifier();
    auto it = metrics_.find(name);
    if (it == metrics_.end()) {
      pos_ = start;
      fail(QStringLiteral("'%1' is not a key in the metrics").arg(name));
    }
    return *it;
  }

  Predicate predicate(bool viewsAllowed) {
    Predicate p;
    if (format_.mid(pos_, 2) == QLatin1String("==")) {
      pos_ += 2;
    } else if (format_.mid(pos_, 2) == QLatin1String(">=")) {
      p.relation = LayoutRelation::greaterThanOrEqual;
      pos_ += 2;
    } else if (format_.mid(pos_, 2) == QLatin1String("<=")) {
      p.relation = LayoutRelation::lessThanOrEqual;
      pos_ += 2;
    }
    if (auto value = numberHere()) {
      p.constant = *value;
    } else {
      const int start = pos_;
      const QString name = identifier();
      if (auto metric = metrics_.find(name); metric != metrics_.end()) {
        p.constant = *metric;
      } else if (auto view = views_.find(name); viewsAllowed && view != views_.end()) {
        p.view = *view;
      } else {
        pos_ = start;
        fail(QStringLiteral("'%1' is not a key in the metrics or views").arg(name));
      }
    }
    if (peek('@')) {
      ++pos_;
      p.priority = LayoutPriority(constant());
      if (p.priority < 1 || p.priority > kLayoutPriorityRequired)
        fail(QStringLiteral("A priority lies between 1 and 1000"));
    }
    return p;
  }

  std::vector<Predicate> predicateList(bool viewsAllowed) {
    std::vector<Predicate> list;
    if (!peek('(')) {
      Predicate p;
      p.constant = constant();
      list.push_back(p);
      return list;
    }
    ++pos_;
    list.push_back(predicate(viewsAllowed));
    while (peek(',')) {
      ++pos_;
      list.push_back(predicate(viewsAllowed));
    }
    expect(')');
    return list;
  }

  // After an element: "-" (standard), "-predicates-", or nothing (flush).
  Connection connection() {
    Connection c;
    if (!peek('-')) {
      c.predicates.push_back(Predicate{});
      return c;
    }
    ++pos_;
    if (peek('[') || peek('|')) {
      c.standard = true;
      return c;
    }
    c.predicates = predicateList(false);
    expect('-');
    return c;
  }

  LayoutItem* viewElement(std::vector<LayoutConstraintPtr>& sizes) {
    expect('[');
    const int start = pos_;
    const QString name = identifier();
    auto it = views_.find(name);
    if (it == views_.end() || !*it) {
      pos_ = start;
      fail(QStringLiteral("'%1' is not a key in the views").arg(name));
    }
    LayoutItem* view = *it;
    if (peek('(')) {
      for (const Predicate& p : predicateList(true)) {
        auto constraint = LayoutConstraint::make(
            view, dimension(), p.relation, p.view,
            p.view ? dimension() : LayoutAttribute::notAnAttribute, 1, p.view ? 0 : p.constant);
        constraint->setPriority(p.priority);
        sizes.push_back(constraint);
      }
    }
    expect(']');
    return view;
  }

  // to.leading REL from.trailing + constant (or the superview's leading edge).
  void connect(LayoutItem* from, bool fromIsSuperview, LayoutItem* to, const Connection& c,
               double standard) {
    const LayoutAttribute fromEdge = fromIsSuperview ? leadingEdge() : trailingEdge();
    for (const Predicate& p : spacing(c, standard)) {
      auto constraint =
          LayoutConstraint::make(to, leadingEdge(), p.relation, from, fromEdge, 1, p.constant);
      constraint->setPriority(p.priority);
      result_.push_back(constraint);
    }
  }

  // superview.trailing REL last.trailing + constant.
  void connectToEnd(LayoutItem* last, LayoutItem* superview, const Connection& c) {
    for (const Predicate& p : spacing(c, kStandardSuperviewSpace)) {
      auto constraint = LayoutConstraint::make(superview, trailingEdge(), p.relation, last,
                                               trailingEdge(), 1, p.constant);
      constraint->setPriority(p.priority);
      result_.push_back(constraint);
    }
  }

  static std::vector<Predicate> spacing(const Connection& c, double standard) {
    if (!c.standard) return c.predicates;
    Predicate p;
    p.constant = standard;
    return {p};
  }

  const QString& format_;
  const QMap<QString, double>& metrics_;
  const QMap<QString, LayoutItem*>& views_;
  int pos_ = 0;
  bool vertical_ = false;
  std::vector<LayoutConstraintPtr> result_;
};

} // namespace

VisualFormatError::VisualFormatError(const QString& reason, const QString& format, int position)
    : basis::Exception(QStringLiteral("Unable to parse constraint format: %1\n%2\n%3^")
                           .arg(reason, format, QString(position, QLatin1Char(' ')))),
      format_(format),
      position_(position) {}

std::vector<LayoutConstraintPtr> constraintsWithVisualFormat(
    const QString& format, const QMap<QString, double>& metrics,
    const QMap<QString, LayoutItem*>& views) {
  return Parser(format, metrics, views).parse();
}

} // namespace ui
