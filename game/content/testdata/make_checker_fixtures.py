#!/usr/bin/python3
# Writes the question workbooks of the checker's tests, saved by openpyxl. Each is a well-stocked
# bank (eight questions in every stage) with the faults the checker must name:
#   checker_rows.xlsx     bad rows, among them rows whose numbers overflow 32 or 64 bits
#   checker_sheets.xlsx   a sheet without header, a header with a wrong name, grade-like sheet names
#   checker_headers.xlsx  an empty sheet, an empty first row, swapped columns, an accepted header
# Used by game/content/YkQuestionChecker_test.cpp and the yolkara-import tests in app/.
# Run with the system python3 (Debian's python3-openpyxl):
#   /usr/bin/python3 game/content/testdata/make_checker_fixtures.py
import os

from openpyxl import Workbook

HEADER = ["Grade", "Stage", "QuestionType", "Question"]
here = os.path.dirname(os.path.abspath(__file__))


def questions(grade):
    return [[grade, stage, "Int", "%d + %d" % (stage, i + 1)] for stage in range(1, 7) for i in range(8)]


def bank(header=HEADER, names=("Grade3", "Grade4", "Grade5", "Grade6")):
    book = Workbook()
    book.remove(book.active)
    for name in names:
        sheet = book.create_sheet(name)
        if header:
            sheet.append(header)
        for row in questions(int(name[-1])):
            sheet.append(row)
    return book


# Rows 2-49 of every sheet are good; the bad rows follow in Grade4 from row 50 on.
rows = bank()
bad = rows["Grade4"]
for row in [
    [4, 1, "Int", "7 ÷ 2"],            # 50: does not divide exactly
    [4, 1, "Int", "3 - 5"],            # 51: negative
    [4, 1, "Int", "123456 + 1"],       # 52: too many digits
    [4, 1, "Int", "1+1"],              # 53: repeats row 2 ("1 + 1")
    [4, 1, "Df", "1 ÷ 3"],             # 54: does not end within 2 places
    [4, 1, "Df", "0.5 × 0.25"],        # 55: three places
    [4, 1, "Vf", "1/4 - 1/2"],         # 56: negative fraction
    [4, 1, "Int", "12"],               # 57: no operator
    [4, 1, "vf", "1/2 + 1/2"],         # 58: unknown type
    [9, 1, "Int", "2 + 2"],            # 59: grade out of range
    [4, 1, "Df", "1,5 + 2"],           # 60: data error of the decimal parse
    [4, 1, "Vf", "2 4/5 ÷ 1/4"],       # 61: a mixed number typed with a space (the game reads 24/5)
    [4, 1, "Int", "65536 × 65537"],    # 62: 2^32 + 65536; the game shows the wrapped 65536
    [4, 1, "Vf", "(999999999)999999999/999999998 × (999999999)999999999/999999997"],  # 63: 64-bit overflow
    [4, 1, "Df", "2147483647.2147483647 × 2147483647.2147483647"],                    # 64: 128-bit overflow
    [4, 1, "Int", "99999999999 × 2"],  # 65: an operand beyond 32 bits (the game reads 0)
    [4, 1, "Vf", "99999/2 × 99998/99999"],  # 66: exact 49999, but the game's product wraps
    [4, 1, "Vf", "(2)4/5 ÷ 1/4"],      # 67: good, after all the bad ones: counted
]:
    bad.append(row)
rows["Grade6"].append([6, 6, "Int", "1 000 + 5"])  # Grade6 row 50: a space inside a whole number
rows.save(os.path.join(here, "checker_rows.xlsx"))

# Grade4 has no header (its first question would be skipped), Grade5 names a column wrongly, the
# sixth grade is on "grade6" and a "Grade7" sheet holds questions no pupil would meet. "Notes" is
# free to be there.
sheets = bank(names=("Grade3",))
no_header = sheets.create_sheet("Grade4")
for row in questions(4):
    no_header.append(row)
wrong = sheets.create_sheet("Grade5")
wrong.append(["Grade", "Stage", "Type", "Question"])
for row in questions(5):
    wrong.append(row)
for name in ("grade6", "Grade7"):
    other = sheets.create_sheet(name)
    other.append(HEADER)
    other.append([int(name[-1]), 1, "Int", "1 + 1"])
sheets.create_sheet("Notes")["A1"] = "Grade7 is for next year"
sheets.save(os.path.join(here, "checker_sheets.xlsx"))

headers = Workbook()
headers.remove(headers.active)
headers.create_sheet("Grade3")                     # nothing at all
blank_first = headers.create_sheet("Grade4")       # row 1 left empty, the header in row 2
blank_first.append(HEADER)
blank_first.insert_rows(1)
swapped = headers.create_sheet("Grade5")
swapped.append(["Stage", "Grade", "QuestionType", "Question"])
spaced = headers.create_sheet("Grade6")            # stray spaces and a notes column are harmless
spaced.append(["Grade ", " Stage", "QuestionType", "Question", "Note"])
for sheet, grade in ((blank_first, 4), (swapped, 5), (spaced, 6)):
    for row in questions(grade):
        sheet.append(row)
headers.save(os.path.join(here, "checker_headers.xlsx"))
