# SPDX-License-Identifier: GPL-3.0-or-later
"""What LibreOffice made of the schedule program's files, cell by cell. Each command prints every
cell that differs and exits 1 if one does.

  sheets.py cells <program.csv> <office.csv>     every cell's text (UTF-8 CSV, either quoting)
  sheets.py results <expected.csv> <got.csv>     the result columns, from cu_1ph on
  sheets.py colours <office.fods> <program.csv>  the four drops green below the limit, red at or
                                                 above it (by the verdicts), no other cell so
  sheets.py opened <workbook.xlsx> <profile>     opened in a view: no question asked while
                                                 loading, the first sheet's header row frozen
"""
import csv
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

Drops = ("cu_1ph", "al_1ph", "cu_3ph", "al_3ph")
VerdictColours = {"ok": "#008000", "high": "#ff0000"}
Table = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
Style = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
Fo = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"


def ReadCsv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def Cell(rows, r, c):
    return rows[r][c] if r < len(rows) and c < len(rows[r]) else ""


def Differences(expected, got, columns, what):
    """Yields a line for each cell of `columns` where got differs from expected."""
    header = expected[0]
    for r in range(max(len(expected), len(got))):
        for c in columns:
            if Cell(expected, r, c) != Cell(got, r, c):
                yield (f"row {r + 1}, column {header[c] if c < len(header) else c + 1}: "
                       f"{what[0]} {Cell(expected, r, c)!r}, {what[1]} {Cell(got, r, c)!r}")


def Cells(programCsv, officeCsv):
    program, office = ReadCsv(programCsv), ReadCsv(officeCsv)
    width = max(len(row) for row in program + office)
    return Differences(program, office, range(width), ("the program wrote", "LibreOffice reads"))


def Results(expectedCsv, gotCsv):
    expected, got = ReadCsv(expectedCsv), ReadCsv(gotCsv)
    first = expected[0].index(Drops[0])
    return Differences(expected, got, range(first, len(expected[0])), ("expected", "got"))


def CellColours(fods, rowCount, columnCount):
    """The text colour of each cell of the first sheet's top left corner, None where it has none.
    A cell takes its style, else its column's default, and a style its parent's colour."""
    root = ET.parse(fods).getroot()
    parents, colours = {}, {}
    for style in root.iter(Style + "style"):
        name = style.get(Style + "name")
        parents[name] = style.get(Style + "parent-style-name")
        text = style.find(Style + "text-properties")
        if text is not None and text.get(Fo + "color"):
            colours[name] = text.get(Fo + "color").lower()

    def Colour(name):
        while name and name not in colours:
            name = parents.get(name)
        return colours.get(name)

    sheet = next(root.iter(Table + "table"))
    columnStyles = []
    for column in sheet.iter(Table + "table-column"):
        repeat = min(int(column.get(Table + "number-columns-repeated", "1")), columnCount)
        columnStyles += [column.get(Table + "default-cell-style-name")] * repeat
    grid = []
    for row in sheet.iter(Table + "table-row"):
        cells = []
        for cell in row:
            if cell.tag not in (Table + "table-cell", Table + "covered-table-cell"):
                continue
            repeat = min(int(cell.get(Table + "number-columns-repeated", "1")), columnCount)
            for _ in range(repeat):
                c = len(cells)
                default = columnStyles[c] if c < len(columnStyles) else None
                cells.append(Colour(cell.get(Table + "style-name") or default))
        repeat = min(int(row.get(Table + "number-rows-repeated", "1")), rowCount)
        grid += [cells[:columnCount]] * repeat
        if len(grid) >= rowCount:
            break
    return grid


def Colours(fods, programCsv):
    program = ReadCsv(programCsv)
    header = program[0]
    drops = {header.index(name): header.index(name + "_verdict") for name in Drops}
    grid = CellColours(fods, len(program), len(header))
    for r, row in enumerate(program):
        for c, text in enumerate(row):
            wanted = VerdictColours.get(Cell(program, r, drops[c])) if r and c in drops else None
            colour = Cell(grid, r, c) or None
            if colour not in VerdictColours.values():
                colour = None
            if colour != wanted:
                verdict = f" ({Cell(program, r, drops[c])})" if c in drops else ""
                yield (f"row {r + 1}, column {header[c]} {text!r}{verdict}: "
                       f"colour {colour or 'none'}, expected {wanted or 'none'}")


def Opened(workbook, profile):
    """Opens the workbook in a view, as a user's double click does, which --convert-to never
    makes: only a view has frozen panes."""
    import uno
    import unohelper
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
    from com.sun.star.lang import DisposedException
    from com.sun.star.task import XInteractionHandler

    questions = []

    class THandler(unohelper.Base, XInteractionHandler):
        def handle(self, request):
            questions.append(str(request.getRequest()))

    def Property(name, value):
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    pipe = f"vd-office-{os.getpid()}"
    office = subprocess.Popen(
        ["soffice", "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless",
         "--norestore", f"--accept=pipe,name={pipe};urp;"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        while True:
            try:
                context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except NoConnectException:
                if office.poll() is not None:
                    yield f"LibreOffice ended with status {office.returncode} before it listened"
                    return
                time.sleep(0.05)
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(workbook)), "_blank", 0,
            (Property("Hidden", True), Property("InteractionHandler", THandler())))
        for question in questions:
            yield f"LibreOffice asked while loading: {question}"
        if document is None:
            yield "LibreOffice did not open the workbook"
        else:
            view = document.getCurrentController()
            split = (view.getSplitColumn(), view.getSplitRow())
            if not view.hasFrozenPanes() or split != (0, 1):
                yield (f"the header row is not frozen (frozen panes: {view.hasFrozenPanes()}, "
                       f"split at column {split[0]}, row {split[1]})")
            document.close(True)
        try:
            desktop.terminate()
        except DisposedException:
            pass  # the office may close the bridge before the call returns
        office.wait(60)
    finally:
        if office.poll() is None:
            os.killpg(office.pid, 9)
            office.wait()


if __name__ == "__main__":
    commands = {"cells": Cells, "results": Results, "colours": Colours, "opened": Opened}
    try:
        failures = list(commands[sys.argv[1]](*sys.argv[2:]))
    except Exception as error:
        failures = [f"{sys.argv[1]} {' '.join(sys.argv[2:])}: {type(error).__name__}: {error}"]
    for failure in failures[:12]:
        print(failure)
    if len(failures) > 12:
        print(f"and {len(failures) - 12} more")
    sys.exit(1 if failures else 0)
