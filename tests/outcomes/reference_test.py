#!/usr/bin/python3
"""The outcomes report against scripts/outcomes-reference, set by set.

    reference_test.py KELVORIN OUTCOMES_REFERENCE

Every figure of --export csv must lie within a billionth of the exact one (the CSV writes
doubles), the personal constant must be the reference's to 0.01, and the text report must
print every figure as the exact value rounded to its places, a half away from zero.
"""

import csv
import io
import json
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal
from fractions import Fraction
from pathlib import Path

FIGURES = ["me", "mae", "medae", "max_ae"]
FAULTS = []


def fraction(pair):
    return None if pair is None else Fraction(pair[0], pair[1])


def printed(value, places, plus=False):
    """The exact value written to places, a half away from zero, as the report writes it."""
    quantum = Decimal(1).scaleb(-places)
    scaled = abs(value) * 10**places
    whole = int(scaled + Fraction(1, 2))
    text = str(Decimal(whole).scaleb(-places).quantize(quantum, rounding=ROUND_HALF_UP))
    if whole == 0:
        return text
    return ("-" if value < 0 else "+" if plus else "") + text


def printed_root(square, places):
    """sqrt(square) to places, a half away from zero, decided exactly."""
    k = 0
    while Fraction(2 * (k + 1) - 1, 2 * 10**places) ** 2 <= square:
        k += 1
    return str(Decimal(k).scaleb(-places).quantize(Decimal(1).scaleb(-places)))


def check(name, what, got, expected):
    if got != expected:
        FAULTS.append("%s: %s is %r, the reference %r" % (name, what, got, expected))


def close(name, what, cell, expected):
    if expected is None:
        check(name, what, cell, "")
    elif abs(Fraction(cell) - expected) > Fraction(1, 10**9):
        FAULTS.append("%s: %s is %s, the reference %s" % (name, what, cell, float(expected)))


def run(kelvorin, *arguments):
    done = subprocess.run([kelvorin, "--outcomes", *arguments], capture_output=True, text=True,
                          timeout=120, check=False)
    if done.returncode != 0:
        FAULTS.append("%s: exit %d: %s" % (" ".join(arguments), done.returncode, done.stderr))
    return done.stdout


def check_csv(name, blocks, text):
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    check(name, "rows", [r["lens"] for r in rows], [b["lens"] for b in blocks])
    for row, block in zip(rows, blocks):
        where = "%s block %r" % (name, block["lens"])
        used, personal = block["used"], block["personal"]
        check(where, "eyes", int(row["eyes"]), used["eyes"])
        close(where, "a_constant", row["a_constant"], fraction(block["a_constant"]))
        for figure in FIGURES:
            close(where, figure, row[figure], fraction(used[figure]))
            if figure != "max_ae":
                close(where, figure + "_personal", row[figure + "_personal"],
                      fraction(personal[figure]))
        for variance, column in [(used["variance"], "sd"), (personal["variance"], "sd_personal")]:
            sd = None if variance is None else fraction(variance)
            if sd is None:
                check(where, column, row[column], "")
            elif abs(Fraction(row[column]) ** 2 - sd) > Fraction(1, 10**8):
                FAULTS.append("%s: %s is %s, the reference's square %s" % (
                    where, column, row[column], float(sd)))
        for index, limit in enumerate(["025", "050", "075", "100"]):
            close(where, "within_" + limit, row["within_" + limit], fraction(used["within"][index]))
        close(where, "within_050_personal", row["within_050_personal"],
              fraction(personal["within"][1]))
        close(where, "within_100_personal", row["within_100_personal"],
              fraction(personal["within"][3]))
        if "personal_a" in block:
            check(where, "personal_a", Fraction(row["personal_a"]), fraction(block["personal_a"]))
        else:
            check(where, "personal_a", row["personal_a"], "")


def check_text(name, blocks, text):
    for block in blocks:
        used, personal = block["used"], block["personal"]
        lines = [
            ("mean error (ME), D", printed(fraction(used["me"]), 2, True),
             printed(fraction(personal["me"]), 2, True)),
            ("mean absolute error (MAE), D", printed(fraction(used["mae"]), 2),
             printed(fraction(personal["mae"]), 2)),
            ("median absolute error (MedAE), D", printed(fraction(used["medae"]), 2),
             printed(fraction(personal["medae"]), 2)),
            ("largest absolute error, D", printed(fraction(used["max_ae"]), 2),
             printed(fraction(personal["max_ae"]), 2)),
            ("standard deviation (SD), D", printed_root(fraction(used["variance"]), 2),
             printed_root(fraction(personal["variance"]), 2)),
        ]
        for label, a, b in lines:
            row = "  " + label
            wanted = [line for line in text.splitlines()
                      if line.startswith(row) and line.split()[-2:] == [a, b]]
            if not wanted:
                FAULTS.append("%s block %r: no line %r with %s and %s" % (
                    name, block["lens"], label, a, b))
        if "zero" in block:
            zero = fraction(block["zero"])
            line = "  Personal A-constant: %s (the mean error is zero at %s)" % (
                printed(fraction(block["personal_a"]), 2), printed(zero, 4))
            if line not in text.splitlines():
                FAULTS.append("%s block %r: no line %r" % (name, block["lens"], line))
            step = "  There the mean error jumps over zero" in text
            if block["on_step"] and not step:
                FAULTS.append("%s: the report does not say that the zero lies on a step" % name)


def main():
    kelvorin, reference = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([reference, folder], check=True, timeout=300)
        sets = sorted(Path(folder).glob("*.csv"))
        if not sets:
            FAULTS.append("the reference wrote no set")
        for path in sets:
            name = path.stem
            blocks = json.loads(path.with_suffix(".expected.json").read_text(encoding="utf-8"))
            if name == "step" and not blocks[0]["on_step"]:
                FAULTS.append("the reference's step set has no zero on a step")
            check_csv(name, blocks, run(kelvorin, str(path), "--export", "csv"))
            check_text(name, blocks, run(kelvorin, str(path)))
    for fault in FAULTS:
        print(fault)
    print("%d faults" % len(FAULTS))
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
