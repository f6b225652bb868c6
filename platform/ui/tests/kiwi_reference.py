"""Solves the constraint systems of a JSON script with kiwisolver, the reference for the
layout solver's differential test. Run by /usr/bin/python3 (Debian's python3-kiwisolver).

Input (argv[1]): a list of systems; each has "variables" (a count) and "ops":
  {"op": "add", "id": k, "terms": [[var, coefficient], ...], "constant": c,
   "relation": "<=" | "==" | ">=", "strength": "required" | "strong" | "medium" | "weak"}
  {"op": "remove", "id": k}
  {"op": "constant", "id": k, "value": c}       # the constraint's constant replaced
  {"op": "edit", "var": i, "strength": ...}
  {"op": "suggest", "var": i, "value": v}
  {"op": "solve"}
Output (stdout): per system {"accepted": {id: bool}, "solutions": [{"values": [...],
"unique": bool}]}. A refused required constraint leaves the system as it was.
"""
import json
import sys

import kiwisolver as kiwi

STRENGTHS = {
    "required": kiwi.strength.required,
    # kiwi minimises a weighted sum where the layout solver ranks strengths strictly;
    # a thousandfold apart, with the errors these systems make, the two agree. (Wider
    # spreads drown kiwi's tolerances in rounding.)
    "strong": kiwi.strength.strong,
    "medium": kiwi.strength.medium,
    "weak": kiwi.strength.weak,
}
PROBE = kiwi.strength.create(0, 0, 1e-3)


def make(variables, spec, constant):
    expr = sum((variables[v] * c for v, c in spec["terms"]), kiwi.Expression([], 0)) + constant
    rel = spec["relation"]
    if rel == "<=":
        cn = expr <= 0
    elif rel == ">=":
        cn = expr >= 0
    else:
        cn = expr == 0
    return cn | STRENGTHS[spec["strength"]]


class System:
    """The active constraints and edits; every question is answered by a fresh kiwi
    solver built from them, so the reference never depends on kiwi's own incremental
    paths (which can fail after a refused constraint or some removals)."""

    def __init__(self, count):
        self.variables = [kiwi.Variable("x%d" % i) for i in range(count)]
        self.active = {}  # id -> (spec, constant), in insertion order
        self.edits = {}  # var -> (strength, suggested value or None)

    def build(self):
        solver = kiwi.Solver()
        for spec, constant in self.active.values():
            solver.addConstraint(make(self.variables, spec, constant))
        for var, (strength, value) in self.edits.items():
            solver.addEditVariable(self.variables[var], STRENGTHS[strength])
            if value is not None:
                solver.suggestValue(self.variables[var], value)
        return solver

    def add(self, key, spec, constant):
        self.active[key] = (spec, constant)
        try:
            self.build()
        except kiwi.UnsatisfiableConstraint:
            del self.active[key]
            return False
        return True

    def solve(self):
        solver = self.build()
        solver.updateVariables()
        values = [v.value() for v in self.variables]
        # A solution is unique when no variable moves under a tiny pull either way.
        for i, var in enumerate(self.variables):
            for pull in (var >= values[i] + 1000, var <= values[i] - 1000):
                cn = pull | PROBE
                solver.addConstraint(cn)
                solver.updateVariables()
                moved = any(abs(v.value() - values[j]) > 1e-6 for j, v in enumerate(self.variables))
                solver.removeConstraint(cn)
                if moved:
                    return {"values": values, "unique": False}
        return {"values": values, "unique": True}


def run(system):
    s = System(system["variables"])
    accepted = {}
    solutions = []
    for op in system["ops"]:
        kind = op["op"]
        if kind == "add":
            accepted[str(op["id"])] = s.add(op["id"], op, op["constant"])
        elif kind == "remove":
            s.active.pop(op["id"], None)
        elif kind == "constant":
            if op["id"] in s.active:
                spec, _ = s.active.pop(op["id"])
                accepted[str(op["id"])] = s.add(op["id"], spec, op["value"])
        elif kind == "edit":
            s.edits[op["var"]] = (op["strength"], None)
        elif kind == "suggest":
            s.edits[op["var"]] = (s.edits[op["var"]][0], op["value"])
        elif kind == "solve":
            solutions.append(s.solve())
    return {"accepted": accepted, "solutions": solutions}


def main():
    with open(sys.argv[1]) as f:
        systems = json.load(f)
    json.dump([run(system) for system in systems], sys.stdout)


if __name__ == "__main__":
    main()
