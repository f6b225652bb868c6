#include "ui/layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace ui::layout {

namespace {

constexpr double kEpsilon = 1.0e-8;

bool nearZero(double value) {
  return std::abs(value) < kEpsilon;
}

// External symbols stand for the variables the caller sees; the others belong to the
// tableau: slack and error symbols are non-negative, dummy symbols are held at zero.
enum class Kind : std::uint8_t { Invalid, External, Slack, Error, Dummy };

struct Symbol {
  std::uint32_t id = 0;
  Kind kind = Kind::Invalid;
  bool isValid() const { return kind != Kind::Invalid; }
  bool isRestricted() const { return kind == Kind::Slack || kind == Kind::Error; }
};

// For each symbol, the basic rows whose cells hold it (by the row's basic symbol id), so
// that substitutions and ratio tests visit only those rows, not the whole tableau.
class Columns {
public:
  void grow(std::uint32_t id) {
    if (lists_.size() <= id) lists_.resize(id + 1);
  }
  const std::vector<std::uint32_t>& rowsWith(Symbol symbol) const { return lists_[symbol.id]; }
  void added(Symbol symbol, std::uint32_t row) { lists_[symbol.id].push_back(row); }
  void removed(Symbol symbol, std::uint32_t row) {
    // From the back: rows leave soon after they arrive more often than not.
    auto& list = lists_[symbol.id];
    auto it = std::find(list.rbegin(), list.rend(), row);
    *it = list.back();
    list.pop_back();
  }

private:
  std::vector<std::vector<std::uint32_t>> lists_;
};

// Where a row's changes of membership are recorded: nowhere for rows outside the
// tableau (objectives, a row being built), else in the columns under the row's id.
struct Track {
  Columns* columns = nullptr;
  std::uint32_t row = 0;
  void added(Symbol symbol) const {
    if (columns) columns->added(symbol, row);
  }
  void removed(Symbol symbol) const {
    if (columns) columns->removed(symbol, row);
  }
};

// constant + Σ coefficient × symbol, cells kept sorted by symbol id so that every scan
// meets symbols in creation order (the tie-breaking rule).
class Row {
public:
  struct Cell {
    Symbol symbol;
    double coefficient;
  };

  explicit Row(double constant = 0) : constant_(constant) {}

  double constant() const { return constant_; }
  const std::vector<Cell>& cells() const { return cells_; }
  double add(double value) { return constant_ += value; }

  double coefficientFor(Symbol symbol) const {
    auto it = find(symbol);
    return it != cells_.end() && it->symbol.id == symbol.id ? it->coefficient : 0.0;
  }

  void insert(Symbol symbol, double coefficient, Track track = {}) {
    auto it = find(symbol);
    if (it != cells_.end() && it->symbol.id == symbol.id) {
      it->coefficient += coefficient;
      if (nearZero(it->coefficient)) {
        cells_.erase(it);
        track.removed(symbol);
      }
    } else if (!nearZero(coefficient)) {
      cells_.insert(it, {symbol, coefficient});
      track.added(symbol);
    }
  }

  void insert(const Row& other, double coefficient, Track track = {}) {
    constant_ += other.constant_ * coefficient;
    if (other.cells_.size() <= 2) {
      for (const Cell& cell : other.cells_)
        insert(cell.symbol, cell.coefficient * coefficient, track);
      return;
    }
    // Both lists are sorted: merge them in place from the back (no buffer to allocate),
    // then close the gap and drop the cells that cancelled out.
    const std::size_t n = cells_.size(), m = other.cells_.size();
    cells_.resize(n + m);
    std::ptrdiff_t i = std::ptrdiff_t(n) - 1, j = std::ptrdiff_t(m) - 1,
                   k = std::ptrdiff_t(n + m) - 1;
    while (j >= 0) {
      const Cell& b = other.cells_[std::size_t(j)];
      if (i >= 0 && cells_[std::size_t(i)].symbol.id > b.symbol.id) {
        cells_[std::size_t(k--)] = cells_[std::size_t(i--)];
      } else if (i >= 0 && cells_[std::size_t(i)].symbol.id == b.symbol.id) {
        Cell sum = cells_[std::size_t(i--)];
        sum.coefficient += b.coefficient * coefficient;
        if (nearZero(sum.coefficient)) {
          track.removed(sum.symbol);
          sum.coefficient = 0;
        }
        cells_[std::size_t(k--)] = sum;
        --j;
      } else {
        const Cell added{b.symbol,
                         nearZero(b.coefficient * coefficient) ? 0.0 : b.coefficient * coefficient};
        if (added.coefficient != 0) track.added(added.symbol);
        cells_[std::size_t(k--)] = added;
        --j;
      }
    }
    // Cells 0..i stayed where they were; the merged tail starts at k + 1.
    std::size_t out = std::size_t(i + 1);
    for (std::size_t from = std::size_t(k + 1); from < n + m; ++from)
      if (cells_[from].coefficient != 0) cells_[out++] = cells_[from];
    cells_.resize(out);
  }

  void remove(Symbol symbol, Track track = {}) {
    auto it = find(symbol);
    if (it != cells_.end() && it->symbol.id == symbol.id) {
      cells_.erase(it);
      track.removed(symbol);
    }
  }

  void reverseSign() {
    constant_ = -constant_;
    for (Cell& cell : cells_) cell.coefficient = -cell.coefficient;
  }

  // Turns "0 = row" into "symbol = row'".
  void solveFor(Symbol symbol) {
    auto it = find(symbol);
    const double factor = -1.0 / it->coefficient;
    cells_.erase(it);
    constant_ *= factor;
    for (Cell& cell : cells_) cell.coefficient *= factor;
  }

  // Turns "lhs = row" (which holds rhs) into "rhs = row'".
  void solveFor(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solveFor(rhs);
  }

  void substitute(Symbol symbol, const Row& row, Track track = {}) {
    auto it = find(symbol);
    if (it == cells_.end() || it->symbol.id != symbol.id) return;
    const double coefficient = it->coefficient;
    cells_.erase(it);
    track.removed(symbol);
    insert(row, coefficient, track);
  }

private:
  std::vector<Cell>::iterator find(Symbol symbol) {
    return std::lower_bound(cells_.begin(), cells_.end(), symbol.id,
                            [](const Cell& cell, std::uint32_t id) { return cell.symbol.id < id; });
  }
  std::vector<Cell>::const_iterator find(Symbol symbol) const {
    return const_cast<Row*>(this)->find(symbol);
  }

  std::vector<Cell> cells_;
  double constant_;
};

// The objective to minimise: one row per strength, compared lexicographically from the
// strongest down, which is what makes a stronger optional constraint win outright.
//
// Only symbols whose coefficients changed since the last search can have turned
// negative, so the search for an entering symbol looks at those alone, not at every
// error of every tier.
class Objective {
public:
  const Row& onlyTier() const { return tiers_.front().row; }

  void insert(double strength, Symbol symbol, double coefficient) {
    tier(strength).insert(symbol, coefficient);
    candidates_.push_back(symbol);
  }
  void insert(double strength, const Row& row, double coefficient) {
    tier(strength).insert(row, coefficient);
    noteCandidates(row);
  }
  // A new error symbol enters with a positive weight, which cannot open a way down.
  void addError(double strength, Symbol symbol) { tier(strength).insert(symbol, 1.0); }

  void substitute(Symbol symbol, const Row& row) {
    bool changed = false;
    for (Tier& tier : tiers_) {
      if (tier.row.coefficientFor(symbol) == 0) continue;
      tier.row.substitute(symbol, row);
      changed = true;
    }
    if (changed) noteCandidates(row);
  }
  void remove(Symbol symbol) {
    for (Tier& tier : tiers_) tier.row.remove(symbol);
  }

  // The symbol of lowest id whose entering would lower the objective (Bland's rule).
  Symbol enteringSymbol() {
    Symbol best;
    std::size_t kept = 0;
    for (Symbol symbol : candidates_) {
      if (symbol.kind == Kind::Dummy || sign(symbol) >= 0) continue;
      candidates_[kept++] = symbol;
      if (!best.isValid() || symbol.id < best.id) best = symbol;
    }
    candidates_.resize(kept);
    return best;
  }

  // The objective coefficients of a symbol divided by a positive number, strongest first.
  void ratio(Symbol symbol, double divisor, std::vector<double>& out) const {
    out.clear();
    for (const Tier& tier : tiers_) out.push_back(tier.row.coefficientFor(symbol) / divisor);
  }

private:
  struct Tier {
    double strength;
    Row row;
  };

  Row& tier(double strength) {
    auto it = std::lower_bound(tiers_.begin(), tiers_.end(), strength,
                               [](const Tier& tier, double s) { return tier.strength > s; });
    if (it == tiers_.end() || it->strength != strength) it = tiers_.insert(it, {strength, Row()});
    return it->row;
  }

  // The sign of the symbol's coefficients read strongest tier first.
  int sign(Symbol symbol) const {
    for (const Tier& tier : tiers_) {
      const double c = tier.row.coefficientFor(symbol);
      if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
  }

  void noteCandidates(const Row& row) {
    for (const Row::Cell& cell : row.cells()) candidates_.push_back(cell.symbol);
  }

  std::vector<Tier> tiers_;
  std::vector<Symbol> candidates_;
};

struct BasicRow {
  Symbol symbol;
  Row row;
};

struct Tag {
  Symbol marker;
  Symbol other;
  // The marker's coefficient in the row as built, before any sign change: a change of
  // the expression constant by d is the marker moving by d / markerCoefficient.
  double markerCoefficient = 0;
};

struct ConstraintInfo {
  LinearConstraint constraint;
  Tag tag;
  double constant;
};

struct EditInfo {
  LinearConstraint constraint;
};

} // namespace

struct Solver::Impl {
  std::unordered_map<const void*, ConstraintInfo> constraints;
  std::unordered_map<std::uint32_t, BasicRow> rows;
  std::unordered_map<std::uint64_t, std::pair<Variable, Symbol>> variables;
  std::unordered_map<std::uint64_t, EditInfo> edits;
  std::vector<Symbol> infeasibleRows;
  Objective objective;
  std::unique_ptr<Objective> artificial;
  Columns columns;
  std::uint32_t lastSymbolId = 0;
  std::vector<double> ratioScratch, bestRatio;
  std::vector<std::uint32_t> visitScratch;

  Symbol newSymbol(Kind kind) {
    columns.grow(lastSymbolId + 1);
    return {++lastSymbolId, kind};
  }

  void putRow(Symbol basic, Row row) {
    for (const Row::Cell& cell : row.cells()) columns.added(cell.symbol, basic.id);
    rows.emplace(basic.id, BasicRow{basic, std::move(row)});
  }

  Row takeRow(std::unordered_map<std::uint32_t, BasicRow>::iterator it) {
    for (const Row::Cell& cell : it->second.row.cells()) columns.removed(cell.symbol, it->first);
    Row row = std::move(it->second.row);
    rows.erase(it);
    return row;
  }

  // The rows holding a symbol, copied: visiting them may change the column.
  const std::vector<std::uint32_t>& rowsWith(Symbol symbol) {
    visitScratch = columns.rowsWith(symbol);
    return visitScratch;
  }

  Symbol variableSymbol(const Variable& variable) {
    auto it = variables.find(variable.id());
    if (it != variables.end()) return it->second.second;
    const Symbol symbol = newSymbol(Kind::External);
    variables.emplace(variable.id(), std::make_pair(variable, symbol));
    return symbol;
  }

  Row createRow(const LinearConstraint& constraint, double constant, Tag& tag) {
    const Expression& expression = constraint.expression();
    Row row(constant);
    for (const Term& term : expression.terms()) {
      if (nearZero(term.coefficient)) continue;
      const Symbol symbol = variableSymbol(term.variable);
      auto it = rows.find(symbol.id);
      if (it != rows.end()) {
        row.insert(it->second.row, term.coefficient);
      } else {
        row.insert(symbol, term.coefficient);
      }
    }
    const double strength = constraint.strength();
    const bool optional = strength < kRequired;
    switch (constraint.relation()) {
      case Relation::LessThanOrEqual:
      case Relation::GreaterThanOrEqual: {
        const double coefficient = constraint.relation() == Relation::LessThanOrEqual ? 1.0 : -1.0;
        tag.marker = newSymbol(Kind::Slack);
        tag.markerCoefficient = coefficient;
        row.insert(tag.marker, coefficient);
        if (optional) {
          tag.other = newSymbol(Kind::Error);
          row.insert(tag.other, -coefficient);
          objective.addError(strength, tag.other);
        }
        break;
      }
      case Relation::Equal:
        if (optional) {
          tag.marker = newSymbol(Kind::Error);
          tag.other = newSymbol(Kind::Error);
          tag.markerCoefficient = -1.0;
          row.insert(tag.marker, -1.0);
          row.insert(tag.other, 1.0);
          objective.addError(strength, tag.marker);
          objective.addError(strength, tag.other);
        } else {
          tag.marker = newSymbol(Kind::Dummy);
          tag.markerCoefficient = 1.0;
          row.insert(tag.marker, 1.0);
        }
        break;
    }
    if (row.constant() < 0) row.reverseSign();
    return row;
  }

  // Any external symbol of the row may become its subject. One that the row brought
  // into the tableau (id above `known`) appears in no other row, so taking it saves the
  // substitution into every row; otherwise the first external one.
  static Symbol chooseSubject(const Row& row, const Tag& tag, std::uint32_t known) {
    Symbol external;
    for (const Row::Cell& cell : row.cells()) {
      if (cell.symbol.kind != Kind::External) continue;
      if (cell.symbol.id > known) return cell.symbol;
      if (!external.isValid()) external = cell.symbol;
    }
    if (external.isValid()) return external;
    if (tag.marker.isRestricted() && row.coefficientFor(tag.marker) < 0) return tag.marker;
    if (tag.other.isRestricted() && row.coefficientFor(tag.other) < 0) return tag.other;
    return {};
  }

  static bool allDummies(const Row& row) {
    return std::all_of(row.cells().begin(), row.cells().end(),
                       [](const Row::Cell& cell) { return cell.symbol.kind == Kind::Dummy; });
  }

  static Symbol anyPivotableSymbol(const Row& row) {
    for (const Row::Cell& cell : row.cells())
      if (cell.symbol.isRestricted()) return cell.symbol;
    return {};
  }

  void substitute(Symbol symbol, const Row& row) {
    const std::vector<std::uint32_t> holders = columns.rowsWith(symbol);
    for (std::uint32_t id : holders) {
      BasicRow& basic = rows.find(id)->second;
      basic.row.substitute(symbol, row, Track{&columns, id});
      if (basic.symbol.kind != Kind::External && basic.row.constant() < 0)
        infeasibleRows.push_back(basic.symbol);
    }
    objective.substitute(symbol, row);
    if (artificial) artificial->substitute(symbol, row);
  }

  void pivot(Symbol leaving, Symbol entering) {
    Row row = takeRow(rows.find(leaving.id));
    row.solveFor(leaving, entering);
    substitute(entering, row);
    putRow(entering, std::move(row));
  }

  void optimize(Objective& target) {
    for (;;) {
      const Symbol entering = target.enteringSymbol();
      if (!entering.isValid()) return;
      Symbol leaving;
      double best = std::numeric_limits<double>::max();
      for (std::uint32_t id : columns.rowsWith(entering)) {
        const BasicRow& basic = rows.find(id)->second;
        if (basic.symbol.kind == Kind::External) continue;
        const double coefficient = basic.row.coefficientFor(entering);
        if (coefficient >= 0) continue;
        const double ratio = -basic.row.constant() / coefficient;
        if (ratio < best || (ratio == best && id < leaving.id)) {
          best = ratio;
          leaving = basic.symbol;
        }
      }
      // Every objective is a sum of non-negative errors, so it is bounded below.
      if (!leaving.isValid())
        throw SolverError(QStringLiteral("layout solver: unbounded objective"));
      pivot(leaving, entering);
    }
  }

  // Lexicographic comparison of two objective ratios.
  static int compare(const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (nearZero(a[i] - b[i])) continue;
      return a[i] < b[i] ? -1 : 1;
    }
    return 0;
  }

  void dualOptimize() {
    while (!infeasibleRows.empty()) {
      const Symbol leaving = infeasibleRows.back();
      infeasibleRows.pop_back();
      auto it = rows.find(leaving.id);
      if (it == rows.end() || nearZero(it->second.row.constant()) || it->second.row.constant() >= 0)
        continue;
      Symbol entering;
      for (const Row::Cell& cell : it->second.row.cells()) {
        if (cell.symbol.kind == Kind::Dummy || cell.coefficient <= 0) continue;
        objective.ratio(cell.symbol, cell.coefficient, ratioScratch);
        if (!entering.isValid() || compare(ratioScratch, bestRatio) < 0) {
          entering = cell.symbol;
          bestRatio.swap(ratioScratch);
        }
      }
      // Only optional constraints are re-solved this way, and they can always give.
      if (!entering.isValid())
        throw SolverError(QStringLiteral("layout solver: dual optimization failed"));
      pivot(leaving, entering);
    }
  }

  bool addWithArtificialVariable(const Row& row) {
    const Symbol art = newSymbol(Kind::Slack);
    putRow(art, row);
    artificial = std::make_unique<Objective>();
    artificial->insert(1, row, 1.0);
    optimize(*artificial);
    const bool success = nearZero(artificial->onlyTier().constant());
    artificial.reset();
    auto it = rows.find(art.id);
    if (it != rows.end()) {
      Row artRow = takeRow(it);
      // Still basic and not at zero: the new symbols never reached another row, so
      // dropping this row leaves the tableau as the old system.
      if (!success) return false;
      if (artRow.cells().empty()) return true;
      const Symbol entering = anyPivotableSymbol(artRow);
      if (!entering.isValid()) return false;
      artRow.solveFor(art, entering);
      substitute(entering, artRow);
      putRow(entering, std::move(artRow));
    }
    for (std::uint32_t id : rowsWith(art))
      rows.find(id)->second.row.remove(art, Track{&columns, id});
    objective.remove(art);
    return success;
  }

  // Adds the constraint's row; false (and nothing added) when it is required and
  // contradicts the required constraints present.
  bool insertConstraint(const LinearConstraint& constraint, double constant) {
    Tag tag;
    const std::uint32_t known = lastSymbolId;
    Row row = createRow(constraint, constant, tag);
    Symbol subject = chooseSubject(row, tag, known);
    if (!subject.isValid() && allDummies(row)) {
      if (!nearZero(row.constant())) return false;
      subject = tag.marker;
    }
    if (!subject.isValid()) {
      if (!addWithArtificialVariable(row)) {
        optimize(objective);
        return false;
      }
    } else {
      row.solveFor(subject);
      // A variable new to the tableau is in no other row and never in an objective.
      if (subject.kind != Kind::External || subject.id <= known) substitute(subject, row);
      putRow(subject, std::move(row));
    }
    constraints.emplace(constraint.identity(), ConstraintInfo{constraint, tag, constant});
    optimize(objective);
    return true;
  }

  void removeMarkerEffects(Symbol marker, double strength) {
    auto it = rows.find(marker.id);
    if (it != rows.end()) {
      objective.insert(strength, it->second.row, -1.0);
    } else {
      objective.insert(strength, marker, -1.0);
    }
  }

  void eraseConstraint(std::unordered_map<const void*, ConstraintInfo>::iterator it) {
    const Tag tag = it->second.tag;
    const double strength = it->second.constraint.strength();
    constraints.erase(it);
    if (tag.marker.kind == Kind::Error) removeMarkerEffects(tag.marker, strength);
    if (tag.other.kind == Kind::Error) removeMarkerEffects(tag.other, strength);
    auto row = rows.find(tag.marker.id);
    if (row != rows.end()) {
      takeRow(row);
    } else {
      const Symbol leaving = markerLeavingSymbol(tag.marker);
      if (!leaving.isValid())
        throw SolverError(QStringLiteral("layout solver: lost a constraint's marker"));
      pivot(leaving, tag.marker);
      takeRow(rows.find(tag.marker.id));
    }
    optimize(objective);
  }

  // The row to pivot the marker into when its constraint goes: the restricted row that
  // stays feasible, else any row holding it.
  Symbol markerLeavingSymbol(Symbol marker) const {
    double r1 = std::numeric_limits<double>::max();
    double r2 = r1;
    Symbol first, second, third;
    for (std::uint32_t id : columns.rowsWith(marker)) {
      const BasicRow& basic = rows.find(id)->second;
      const double c = basic.row.coefficientFor(marker);
      if (c == 0) continue;
      if (basic.symbol.kind == Kind::External) {
        if (!third.isValid() || id < third.id) third = basic.symbol;
      } else if (c < 0) {
        const double r = -basic.row.constant() / c;
        if (r < r1 || (r == r1 && id < first.id)) {
          r1 = r;
          first = basic.symbol;
        }
      } else {
        const double r = basic.row.constant() / c;
        if (r < r2 || (r == r2 && id < second.id)) {
          r2 = r;
          second = basic.symbol;
        }
      }
    }
    return first.isValid() ? first : second.isValid() ? second : third;
  }

  // Moves an optional constraint's constant in place: the marker symbol absorbs the
  // change, and the rows it leaves negative are repaired by the dual simplex.
  void shiftConstant(const Tag& tag, double delta) {
    const double shift = delta / tag.markerCoefficient;
    auto basic = rows.find(tag.marker.id);
    if (basic != rows.end()) {
      if (basic->second.row.add(-shift) < 0) infeasibleRows.push_back(tag.marker);
    } else {
      for (std::uint32_t id : columns.rowsWith(tag.marker)) {
        BasicRow& other = rows.find(id)->second;
        const double c = other.row.coefficientFor(tag.marker);
        if (other.row.add(c * shift) < 0 && other.symbol.kind != Kind::External)
          infeasibleRows.push_back(other.symbol);
      }
    }
    dualOptimize();
  }
};

Solver::Solver() : d_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

bool Solver::addConstraint(const LinearConstraint& constraint) {
  if (d_->constraints.count(constraint.identity()))
    throw SolverError(QStringLiteral("layout solver: constraint added twice"));
  return d_->insertConstraint(constraint, constraint.expression().constant());
}

void Solver::removeConstraint(const LinearConstraint& constraint) {
  auto it = d_->constraints.find(constraint.identity());
  if (it == d_->constraints.end())
    throw SolverError(QStringLiteral("layout solver: removing an unknown constraint"));
  d_->eraseConstraint(it);
}

bool Solver::hasConstraint(const LinearConstraint& constraint) const {
  return d_->constraints.count(constraint.identity()) != 0;
}

bool Solver::updateConstant(const LinearConstraint& constraint, double constant) {
  auto it = d_->constraints.find(constraint.identity());
  if (it == d_->constraints.end())
    throw SolverError(QStringLiteral("layout solver: changing an unknown constraint"));
  const double delta = constant - it->second.constant;
  if (delta == 0) return true;
  if (constraint.isRequired()) {
    // A required row has no error to absorb the change: take it out and put it back.
    d_->eraseConstraint(it);
    return d_->insertConstraint(constraint, constant);
  }
  it->second.constant = constant;
  d_->shiftConstant(it->second.tag, delta);
  return true;
}

double Solver::constantOf(const LinearConstraint& constraint) const {
  auto it = d_->constraints.find(constraint.identity());
  if (it == d_->constraints.end())
    throw SolverError(QStringLiteral("layout solver: reading an unknown constraint"));
  return it->second.constant;
}

void Solver::addEditVariable(const Variable& variable, double strength) {
  if (d_->edits.count(variable.id()))
    throw SolverError(QStringLiteral("layout solver: variable already under edit"));
  if (strength >= kRequired)
    throw SolverError(QStringLiteral("layout solver: an edit variable cannot be required"));
  LinearConstraint constraint(variable, Relation::Equal, 0, strength);
  // An optional equality always goes in.
  (void)d_->insertConstraint(constraint, 0);
  d_->edits.emplace(variable.id(), EditInfo{constraint});
}

void Solver::removeEditVariable(const Variable& variable) {
  auto it = d_->edits.find(variable.id());
  if (it == d_->edits.end())
    throw SolverError(QStringLiteral("layout solver: variable not under edit"));
  removeConstraint(it->second.constraint);
  d_->edits.erase(it);
}

bool Solver::hasEditVariable(const Variable& variable) const {
  return d_->edits.count(variable.id()) != 0;
}

void Solver::suggestValue(const Variable& variable, double value) {
  auto it = d_->edits.find(variable.id());
  if (it == d_->edits.end())
    throw SolverError(QStringLiteral("layout solver: variable not under edit"));
  // The edit row is "variable + constant = 0".
  (void)updateConstant(it->second.constraint, -value);
}

void Solver::updateVariables() {
  for (auto& [id, entry] : d_->variables) {
    auto row = d_->rows.find(entry.second.id);
    const double value = row == d_->rows.end() ? 0.0 : row->second.row.constant();
    entry.first.setValue(value == 0 ? 0.0 : value);
  }
}

void Solver::reset() {
  d_ = std::make_unique<Impl>();
}

int Solver::constraintCount() const {
  return static_cast<int>(d_->constraints.size());
}

} // namespace ui::layout
