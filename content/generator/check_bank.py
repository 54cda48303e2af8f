#!/usr/bin/env python3
"""Checks a question bank as the import tool dumps it (TSV): grade 3 and 4 fraction answers come
out in lowest terms as they are first worked out (those pupils have not learnt reducing), and no
stage holds the same sum or product twice in the other order.
   check_bank.py DUMP.tsv"""
import re
import sys
from fractions import Fraction

OPERAND = re.compile(r"(?:\((\d+)\))?(\d+)(?:/(\d+))?$")


def operand(text):
    match = OPERAND.match(text)
    if not match:
        raise ValueError(f"not an operand: {text!r}")
    whole, num, den = match.groups()
    if den is None:
        return Fraction(int(num)), 1
    return Fraction(int(whole or 0) * int(den) + int(num), int(den)), int(den)


def main(path):
    faults = []
    seen = {}
    with open(path, encoding="utf-8") as dump:
        rows = [line.rstrip("\n").split("\t") for line in dump][1:]
    for grade, stage, kind, question in rows:
        left, op, right = question.split(" ")
        pair = (min(left, right), max(left, right)) if op in ("+", "\u00d7") else (left, right)
        key = (grade, stage, kind, op) + pair
        if key in seen:
            faults.append(f"grade {grade} stage {stage}: {question} repeats {seen[key]}")
        seen[key] = question
        if kind == "Vf" and int(grade) <= 4 and op in ("+", "-"):
            (a, da), (b, db) = operand(left), operand(right)
            value = a + b if op == "+" else a - b
            if value.denominator not in (1, max(da, db)):
                faults.append(f"grade {grade} stage {stage}: {question} = {value} shows a reduced answer")
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{len(rows)} questions checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
