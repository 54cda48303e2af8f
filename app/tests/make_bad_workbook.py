#!/usr/bin/python3
# Writes bad_questions.xlsx: a question workbook saved by openpyxl in which some rows break the
# rules of the question bank, for the import tool's rejection test. Run with the system python3:
#   /usr/bin/python3 app/tests/make_bad_workbook.py
import os

from openpyxl import Workbook

book = Workbook()
book.remove(book.active)
for grade in range(3, 7):
    sheet = book.create_sheet("Grade%d" % grade)
    sheet.append(["Grade", "Stage", "QuestionType", "Question"])
    for stage in range(1, 7):
        for i in range(8):
            sheet.append([grade, stage, "Int", "%d + %d" % (stage, i + 1)])
bad = book["Grade4"]
bad.append([4, 1, "Int", "7 ÷ 2"])           # row 50: does not divide exactly
bad.append([4, 1, "Int", "3 - 5"])           # row 51: negative
bad.append([4, 1, "Int", "123456 + 1"])      # row 52: too many digits
bad.append([4, 1, "Int", "1+1"])             # row 53: repeats row 2 ("1 + 1")
bad.append([4, 1, "Df", "1 ÷ 3"])            # row 54: does not end within 2 places
bad.append([4, 1, "Df", "0.5 × 0.25"])       # row 55: three places
bad.append([4, 1, "Vf", "1/4 - 1/2"])        # row 56: negative fraction
bad.append([4, 1, "Int", "12"])              # row 57: no operator
bad.append([4, 1, "vf", "1/2 + 1/2"])        # row 58: unknown type
bad.append([9, 1, "Int", "2 + 2"])           # row 59: grade out of range
bad.append([4, 1, "Df", "1,5 + 2"])          # row 60: data error of the decimal parse

here = os.path.dirname(os.path.abspath(__file__))
book.save(os.path.join(here, "bad_questions.xlsx"))
