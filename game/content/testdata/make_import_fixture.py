#!/usr/bin/python3
# Writes import_fixture.xlsx, a small question workbook saved by openpyxl, for the import tests.
# Run with the system python3 (Debian's python3-openpyxl):
#   /usr/bin/python3 game/content/testdata/make_import_fixture.py
import os

from openpyxl import Workbook

book = Workbook()
book.remove(book.active)
rows = {
    # The header row holds numbers: it is skipped all the same.
    "Grade3": [[1, 2, 3, 4], [3, 1, "Int", "12 × 3"], [3, 2, "Vf", "1/2 + 1/3"], [3, 3, "vf", "3/4 - 1/4"]],
    "Grade4": [["Grade", "Stage", "QuestionType", "Question"], [4, 1, "Df", "0.5 + 0.25"], [4, 6, "1", "7 ÷ 2"]],
    # A grade-5 sheet row whose Grade column says 4 lands in grade 4; 7 and an empty grade drop.
    "Grade5": [["Grade", "Stage", "QuestionType", "Question"], [4, 2, "Int", "100 - 1"], [7, 1, "Int", "1 + 1"],
               [None, 1, "Int", "2 + 2"], [5, 4, "Vf", "(2)1/3 + 1/3"]],
    "Grade6": [["Grade", "Stage", "QuestionType", "Question"], [6, 5, "Df", "1.25 ÷ 0.5"]],
}
for name, data in rows.items():
    sheet = book.create_sheet(name)
    for row in data:
        sheet.append(row)

here = os.path.dirname(os.path.abspath(__file__))
book.save(os.path.join(here, "import_fixture.xlsx"))
