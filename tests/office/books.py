# SPDX-License-Identifier: GPL-3.0-or-later
"""Workbooks of a schedule CSV as openpyxl writes them, the schedule on the sheet "Sheet1":

  books.py pandas <schedule.csv> <out.xlsx>   as pandas' DataFrame.to_excel(index=False) leaves
                                              it: the header bold in row 1, a column of numbers
                                              as floats, an empty cell as an empty text
  books.py percent <schedule.csv> <out.xlsx>  the same, the limit column (允许压降) as fractions
                                              in a percent format (3 is 0.03, shown "3%"), after
                                              a hidden sheet that holds an older schedule
"""
import csv
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, Side

Limit = "允许压降"


def Columns(path):
    """The CSV's header and its columns, each a column of floats where every filled cell is a
    number, as pandas' read_csv types them, else of texts; an empty cell is None either way."""
    with open(path, newline="", encoding="utf-8-sig") as f:
        header, *rows = list(csv.reader(f))
    columns = [[row[c] if c < len(row) and row[c] != "" else None for row in rows]
               for c in range(len(header))]

    def Number(text):
        try:
            float(text)
            return True
        except ValueError:
            return False

    for c, column in enumerate(columns):
        if all(v is None or Number(v) for v in column):
            columns[c] = [None if v is None else float(v) for v in column]
    return header, columns


def Write(sheet, header, columns):
    """Writes as pandas' openpyxl writer does: its header style, and na_rep "" for a missing
    value, which openpyxl writes as an empty inline text."""
    thin = Side(style="thin")
    for c, name in enumerate(header, 1):
        cell = sheet.cell(row=1, column=c, value=name)
        cell.font = Font(bold=True)
        cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
        cell.alignment = Alignment(horizontal="center", vertical="top")
    for c, column in enumerate(columns, 1):
        for r, value in enumerate(column, 2):
            sheet.cell(row=r, column=c, value="" if value is None else value)


def Pandas(schedulePath, out):
    book = Workbook()
    Write(book.active, *Columns(schedulePath))
    book.active.title = "Sheet1"
    book.save(out)


def Percent(schedulePath, out):
    header, columns = Columns(schedulePath)
    limit = header.index(Limit)
    percents = columns[limit]
    columns[limit] = [None if v is None else v / 100 for v in percents]
    book = Workbook()
    older = book.active
    older.title = "上版"
    Write(older, header[:5], [["WL1"], ["汞灯"], [1.5], [20.0], [300.0]])
    older.sheet_state = "hidden"
    sheet = book.create_sheet("Sheet1")
    Write(sheet, header, columns)
    for r, percent in enumerate(percents, 2):
        if percent is not None:
            sheet.cell(row=r, column=limit + 1).number_format = (
                "0%" if percent.is_integer() else "0.0%")
    book.active = 1
    book.save(out)


if __name__ == "__main__":
    {"pandas": Pandas, "percent": Percent}[sys.argv[1]](*sys.argv[2:])
