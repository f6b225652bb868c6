// Differential test of the layout solver against kiwisolver, an independent Cassowary
// implementation: random systems (required and optional equalities and inequalities,
// removals, changed constants, edit variables) are solved by both, and every solution
// that is unique must agree, as must the refusals of contradictory required constraints.
#include "ui/layout/Solver.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <map>
#include <random>

using namespace ui::layout;

namespace {

struct Op {
  QJsonObject json;
};

struct Scenario {
  int variables = 0;
  QJsonArray ops;
};

const char* kStrengthNames[] = {"required", "strong", "medium", "weak"};
const double kStrengths[] = {kRequired, 750, 500, 250};

class Generator {
public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Scenario make() {
    Scenario s;
    s.variables = pick(2, 7);
    hidden_.clear();
    for (int i = 0; i < s.variables; ++i) hidden_.push_back(pick(0, 60));
    live_.clear();
    nextId_ = 0;
    // Weak stays hold every variable somewhere, so a solution has no free direction.
    for (int i = 0; i < s.variables; ++i) {
      s.ops.append(add(QJsonArray{QJsonArray{i, 1}}, -pick(0, 60), "==", 3));
    }
    std::vector<int> edited;
    const int steps = pick(6, 24);
    for (int step = 0; step < steps; ++step) {
      const int roll = pick(0, 99);
      if (roll < 25) {
        // A required relation the hidden point satisfies, now and then contradicted.
        const QJsonArray terms = randomTerms(s.variables);
        const char* relation = pick(0, 2) == 0 ? "==" : (pick(0, 1) ? "<=" : ">=");
        double constant = -dot(terms);
        if (QByteArray(relation) == "<=") constant -= pick(0, 10);
        if (QByteArray(relation) == ">=") constant += pick(0, 10);
        if (pick(0, 9) == 0) constant += pick(1, 20) * (pick(0, 1) ? 1 : -1);
        s.ops.append(add(terms, constant, relation, 0));
      } else if (roll < 55) {
        const QJsonArray terms = randomTerms(s.variables);
        const char* relation = pick(0, 2) == 0 ? "==" : (pick(0, 1) ? "<=" : ">=");
        s.ops.append(add(terms, -pick(0, 80), relation, pick(1, 2)));
      } else if (roll < 65 && !live_.empty()) {
        const int id = live_[pick(0, int(live_.size()) - 1)];
        s.ops.append(QJsonObject{{"op", "remove"}, {"id", id}});
        live_.erase(std::find(live_.begin(), live_.end(), id));
      } else if (roll < 78 && !live_.empty()) {
        const int id = live_[pick(0, int(live_.size()) - 1)];
        s.ops.append(QJsonObject{{"op", "constant"}, {"id", id}, {"value", -pick(0, 80)}});
      } else if (roll < 84 && int(edited.size()) < s.variables) {
        int var = pick(0, s.variables - 1);
        while (std::find(edited.begin(), edited.end(), var) != edited.end())
          var = (var + 1) % s.variables;
        edited.push_back(var);
        s.ops.append(
            QJsonObject{{"op", "edit"}, {"var", var}, {"strength", kStrengthNames[pick(1, 2)]}});
      } else if (!edited.empty()) {
        s.ops.append(QJsonObject{{"op", "suggest"},
                                 {"var", edited[pick(0, int(edited.size()) - 1)]},
                                 {"value", pick(-20, 90)}});
      }
      if (pick(0, 2) == 0) s.ops.append(QJsonObject{{"op", "solve"}});
    }
    s.ops.append(QJsonObject{{"op", "solve"}});
    return s;
  }

private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  QJsonArray randomTerms(int variables) {
    static const double kCoefficients[] = {1, -1, 2, -2, 3, 0.5};
    QJsonArray terms;
    const int count = pick(1, std::min(3, variables));
    std::vector<int> used;
    for (int i = 0; i < count; ++i) {
      int var = pick(0, variables - 1);
      while (std::find(used.begin(), used.end(), var) != used.end()) var = (var + 1) % variables;
      used.push_back(var);
      terms.append(QJsonArray{var, kCoefficients[pick(0, 5)]});
    }
    return terms;
  }

  double dot(const QJsonArray& terms) const {
    double sum = 0;
    for (const QJsonValue& term : terms) sum += term[1].toDouble() * hidden_[term[0].toInt()];
    return sum;
  }

  QJsonObject add(const QJsonArray& terms, double constant, const char* relation, int strength) {
    const int id = nextId_++;
    live_.push_back(id);
    return QJsonObject{{"op", "add"},          {"id", id},
                       {"terms", terms},       {"constant", constant},
                       {"relation", relation}, {"strength", kStrengthNames[strength]}};
  }

  std::mt19937 random_;
  std::vector<int> hidden_;
  std::vector<int> live_;
  int nextId_ = 0;
};

double strengthOf(const QString& name) {
  for (int i = 0; i < 4; ++i)
    if (name == QLatin1String(kStrengthNames[i])) return kStrengths[i];
  ADD_FAILURE() << "unknown strength " << name.toStdString();
  return kRequired;
}

LinearConstraint makeConstraint(const std::vector<Variable>& vars, const QJsonObject& op,
                                double constant) {
  Expression expression(constant);
  for (const QJsonValue& term : op["terms"].toArray())
    expression += Expression(vars[term[0].toInt()], term[1].toDouble());
  const QString relation = op["relation"].toString();
  const Relation r = relation == QLatin1String("<=")   ? Relation::LessThanOrEqual
                     : relation == QLatin1String(">=") ? Relation::GreaterThanOrEqual
                                                       : Relation::Equal;
  return LinearConstraint(expression, r, 0, strengthOf(op["strength"].toString()));
}

struct Outcome {
  std::map<QString, bool> accepted;
  std::vector<std::vector<double>> solutions;
};

Outcome solveHere(const Scenario& scenario) {
  Solver solver;
  std::vector<Variable> vars;
  for (int i = 0; i < scenario.variables; ++i) vars.emplace_back(QStringLiteral("x%1").arg(i));
  std::map<int, LinearConstraint> active;
  Outcome outcome;
  for (const QJsonValue& value : scenario.ops) {
    const QJsonObject op = value.toObject();
    const QString kind = op["op"].toString();
    const int id = op["id"].toInt();
    if (kind == QLatin1String("add")) {
      LinearConstraint constraint = makeConstraint(vars, op, op["constant"].toDouble());
      const bool added = solver.addConstraint(constraint);
      outcome.accepted[QString::number(id)] = added;
      if (added) active.emplace(id, constraint);
    } else if (kind == QLatin1String("remove")) {
      auto it = active.find(id);
      if (it != active.end()) {
        solver.removeConstraint(it->second);
        active.erase(it);
      }
    } else if (kind == QLatin1String("constant")) {
      auto it = active.find(id);
      if (it != active.end()) {
        const bool kept = solver.updateConstant(it->second, op["value"].toDouble());
        outcome.accepted[QString::number(id)] = kept;
        if (!kept) active.erase(it);
      }
    } else if (kind == QLatin1String("edit")) {
      solver.addEditVariable(vars[op["var"].toInt()], strengthOf(op["strength"].toString()));
    } else if (kind == QLatin1String("suggest")) {
      solver.suggestValue(vars[op["var"].toInt()], op["value"].toDouble());
    } else if (kind == QLatin1String("solve")) {
      solver.updateVariables();
      std::vector<double> values;
      for (const Variable& var : vars) values.push_back(var.value());
      outcome.solutions.push_back(values);
    }
  }
  return outcome;
}

TEST(LayoutSolverDifferential, AgreesWithKiwisolverOnRandomSystems) {
  constexpr int kSystems = 400;
  std::vector<Scenario> scenarios;
  QJsonArray input;
  for (int i = 0; i < kSystems; ++i) {
    Generator generator(1000 + i);
    scenarios.push_back(generator.make());
    input.append(
        QJsonObject{{"variables", scenarios.back().variables}, {"ops", scenarios.back().ops}});
  }
  const QString path = basis::testing::makeTempDir() + QStringLiteral("/systems.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
  file.close();

  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {basis::testing::testDataDir() + QStringLiteral("/kiwi_reference.py"), path});
  ASSERT_TRUE(python.waitForFinished(120000)) << "python3 did not finish";
  ASSERT_EQ(python.exitCode(), 0) << "kiwisolver reference failed (is python3-kiwisolver "
                                     "installed?): "
                                  << python.readAllStandardError().toStdString();
  const QJsonArray reference = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  ASSERT_EQ(reference.size(), kSystems);

  int compared = 0, solves = 0, refusals = 0;
  for (int i = 0; i < kSystems; ++i) {
    const Outcome here = solveHere(scenarios[i]);
    const QJsonObject there = reference[i].toObject();
    const QJsonObject accepted = there["accepted"].toObject();
    for (const auto& [id, added] : here.accepted) {
      EXPECT_EQ(added, accepted[id].toBool())
          << "system " << i << " constraint " << id.toStdString();
      refusals += added ? 0 : 1;
    }
    const QJsonArray solutions = there["solutions"].toArray();
    ASSERT_EQ(int(here.solutions.size()), solutions.size()) << "system " << i;
    for (int s = 0; s < solutions.size(); ++s) {
      ++solves;
      const QJsonObject solution = solutions[s].toObject();
      if (!solution["unique"].toBool()) continue;
      ++compared;
      const QJsonArray values = solution["values"].toArray();
      for (int v = 0; v < values.size(); ++v)
        EXPECT_NEAR(here.solutions[s][v], values[v].toDouble(), 1e-6)
            << "system " << i << " solve " << s << " variable x" << v;
    }
  }
  // The comparison means something only if most solutions were unique and some required
  // constraints were refused.
  EXPECT_GT(compared, solves / 2);
  EXPECT_GT(refusals, 10);
}

} // namespace
