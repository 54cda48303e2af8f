#!/usr/bin/python3
# Writes openpyxl_fixture.xlsx, a workbook saved by another program than ours, for the workbook
# reader's tests. Run with the system python3 (Debian's python3-openpyxl):
#   /usr/bin/python3 engine/data/testdata/make_openpyxl_fixture.py
import os

from openpyxl import Workbook

book = Workbook()
first = book.active
first.title = "Notes"
first["A1"] = "first sheet in the file"

grade = book.create_sheet("Grade3")
grade.append(["Grade", "Stage", "QuestionType", "Question"])
grade.append([3, 1, "Int", "123 + 456"])
grade.append([3, 2, "Df", 0.1 + 0.2])          # stored as 0.30000000000000004
grade.append([3.5, -2, "Vf", "(2)1/3 + 1/3"])
grade.append([True, False, None, "  spaced  "])  # booleans, an empty cell, kept spaces
# Row 6 is left out entirely; row 7 starts at column C.
grade["C7"] = "문제 12 × 3"
grade["D7"] = "007"                             # a text that looks like a number stays a text
grade["A8"] = 1e20
grade["B8"] = 0.000125

# Sheet order in the file differs from the order of creation.
book.move_sheet("Grade3", offset=-1)

here = os.path.dirname(os.path.abspath(__file__))
book.save(os.path.join(here, "openpyxl_fixture.xlsx"))
