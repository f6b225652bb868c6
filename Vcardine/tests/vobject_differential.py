"""Differential check of Vcardine against python3-vobject, an independent parser.

Run with /usr/bin/python3 (Debian's vobject lives there):
  check <cards.vcf> <expected.json>   parse Vcardine's output with vobject and compare
  write <expected.json> <out.vcf>     write the same cards with vobject for Vcardine to read

expected.json is a list of cards; a card is a list of properties
{"group": str|null, "name": str, "params": {NAME: [values]}, "kind": kind, "value": ...}
where kind is "text" (a string), "list" (CATEGORIES: strings), "n" (5 strings),
"adr" (7 strings), "org" (strings) or "binary" (base64 text of ENCODING=b data).
"""
import base64
import json
import sys

import vobject

N_FIELDS = ("family", "given", "additional", "prefix", "suffix")
ADR_FIELDS = ("box", "extended", "street", "city", "region", "code", "country")


def as_text(v):
    return ",".join(v) if isinstance(v, list) else v


def canonical(prop):
    return json.dumps([prop.get("group") or "", prop["name"].upper(),
                       sorted((k.upper(), v) for k, v in prop["params"].items()),
                       prop["value"]], ensure_ascii=False)


def from_vobject(line, kind):
    v = line.value
    if kind == "n":
        value = [as_text(getattr(v, f)) for f in N_FIELDS]
    elif kind == "adr":
        value = [as_text(getattr(v, f)) for f in ADR_FIELDS]
    elif kind in ("org", "list"):
        value = list(v)
    elif kind == "binary":
        value = base64.b64encode(v).decode("ascii")
    else:
        value = v
    params = {k: list(vals) for k, vals in line.params.items()}
    return {"group": line.group, "name": line.name, "params": params, "value": value}


def check_folding(raw):
    problems = []
    for i, physical in enumerate(raw.split(b"\r\n")):
        if len(physical) > 75:
            problems.append("physical line %d has %d octets" % (i + 1, len(physical)))
        try:
            physical.decode("utf-8")
        except UnicodeDecodeError:
            problems.append("physical line %d splits a UTF-8 sequence" % (i + 1))
    return problems


def check(vcf_path, expected_path):
    raw = open(vcf_path, "rb").read()
    problems = check_folding(raw)
    expected = json.load(open(expected_path, encoding="utf-8"))
    cards = list(vobject.readComponents(raw.decode("utf-8")))
    if len(cards) != len(expected):
        problems.append("vobject read %d cards, expected %d" % (len(cards), len(expected)))
    for index, (card, want) in enumerate(zip(cards, expected)):
        kinds = {(p.get("group") or "", p["name"].upper()): p["kind"] for p in want}
        got = []
        for line in card.getChildren():
            kind = kinds.get((line.group or "", line.name.upper()), "text")
            got.append(canonical(from_vobject(line, kind)))
        want_set = sorted(canonical(p) for p in want)
        got = sorted(got)
        for missing in [p for p in want_set if p not in got]:
            problems.append("card %d: vobject lacks %s" % (index, missing))
        for extra in [p for p in got if p not in want_set]:
            problems.append("card %d: vobject has %s" % (index, extra))
    return problems


def write(expected_path, vcf_path):
    expected = json.load(open(expected_path, encoding="utf-8"))
    out = []
    for want in expected:
        card = vobject.vCard()
        for p in want:
            if p["name"].upper() == "VERSION":
                continue  # vobject writes its own
            line = card.add(p["name"].lower())
            line.group = p.get("group")
            kind, value = p["kind"], p["value"]
            if kind == "n":
                line.value = vobject.vcard.Name(**dict(zip(N_FIELDS, value)))
            elif kind == "adr":
                line.value = vobject.vcard.Address(**dict(zip(ADR_FIELDS, value)))
            elif kind == "binary":
                line.value = base64.b64decode(value)
            else:
                line.value = value
            line.params = {k: list(v) for k, v in p["params"].items()}
        out.append(card.serialize())
    with open(vcf_path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(out))
    return []


if __name__ == "__main__":
    mode, a, b = sys.argv[1:4]
    issues = check(a, b) if mode == "check" else write(a, b)
    for issue in issues:
        print(issue)
    sys.exit(1 if issues else 0)
