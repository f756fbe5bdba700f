# SPDX-License-Identifier: GPL-3.0-or-later
"""What LibreOffice made of the schedule program's files, cell by cell. Each command prints every
cell that differs and exits 1 if one does.

  sheets.py cells <program.csv> <office.csv>     every cell's text (UTF-8 CSV, either quoting)
  sheets.py results <expected.csv> <got.csv>     the result columns, from the first drop on
  sheets.py colours <office.fods> <program.csv>  the four drops green below the limit, red at or
                                                 above it (by the verdicts), no other cell so
  sheets.py numbers <office.fods> <program.csv> all|results
                                                 a cell that shows a number holds that number
                                                 (a float, or a percentage where it shows %),
                                                 any other a text: in every column, or in the
                                                 result columns
  sheets.py merges <input.fods> <office.fods>    the first sheets' merged ranges alike
  sheets.py opened <workbook.xlsx> <profile>     opened in a view: no question asked while
                                                 loading, the first sheet's header row frozen

The header is the first row that names a drop, in English or in Chinese; the rows above it have
no results.
"""
import csv
import os
import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

# Each drop's column and its verdict's, in English and in Chinese.
DropColumns = (
    {"cu_1ph": "cu_1ph_verdict", "al_1ph": "al_1ph_verdict", "cu_3ph": "cu_3ph_verdict",
     "al_3ph": "al_3ph_verdict"},
    {"铜芯单相压降": "铜芯单相判定", "铝芯单相压降": "铝芯单相判定", "铜芯三相压降": "铜芯三相判定",
     "铝芯三相压降": "铝芯三相判定"},
)
VerdictColours = {"ok": "#008000", "high": "#ff0000", "合格": "#008000", "超限": "#ff0000"}
Office = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
Table = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
Style = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
Fo = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"


def ReadCsv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def Cell(rows, r, c):
    return rows[r][c] if r < len(rows) and c < len(rows[r]) else ""


def HeaderRow(rows):
    """The header's row number and its drops' columns by name, each with its verdict's."""
    for r, row in enumerate(rows):
        for names in DropColumns:
            if all(name in row for name in names):
                return r, {row.index(d): row.index(v) for d, v in names.items()}
    raise ValueError("no row names the drops")


def Differences(expected, got, columns, what):
    """Yields a line for each cell of `columns` where got differs from expected."""
    header = expected[HeaderRow(expected)[0]]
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
    r, drops = HeaderRow(expected)
    return Differences(expected, got, range(min(drops), len(expected[r])), ("expected", "got"))


def Grid(sheet, rowCount, columnCount, value):
    """value(cell, column) of each cell of the sheet's top left corner, a covered cell's too."""
    grid = []
    for row in sheet.iter(Table + "table-row"):
        cells = []
        for cell in row:
            if cell.tag not in (Table + "table-cell", Table + "covered-table-cell"):
                continue
            repeat = min(int(cell.get(Table + "number-columns-repeated", "1")), columnCount)
            for _ in range(repeat):
                cells.append(value(cell, len(cells)))
        repeat = min(int(row.get(Table + "number-rows-repeated", "1")), rowCount)
        grid += [cells[:columnCount]] * repeat
        if len(grid) >= rowCount:
            break
    return grid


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

    def CellColour(cell, c):
        default = columnStyles[c] if c < len(columnStyles) else None
        return Colour(cell.get(Table + "style-name") or default)

    return Grid(sheet, rowCount, columnCount, CellColour)


def Colours(fods, programCsv):
    program = ReadCsv(programCsv)
    h, drops = HeaderRow(program)
    grid = CellColours(fods, len(program), max(len(row) for row in program))
    for r, row in enumerate(program):
        for c, text in enumerate(row):
            verdict = Cell(program, r, drops[c]) if r > h and c in drops else None
            wanted = VerdictColours.get(verdict)
            colour = Cell(grid, r, c) or None
            if colour not in VerdictColours.values():
                colour = None
            if colour != wanted:
                said = f" ({verdict})" if verdict else ""
                yield (f"row {r + 1}, column {Cell(program, h, c)} {text!r}{said}: "
                       f"colour {colour or 'none'}, expected {wanted or 'none'}")


def ShownNumber(text):
    """The number a cell's text shows, its kind and its last digit's place; None for a text."""
    match = re.fullmatch(r"-?\d+(?:\.(\d+))?(%?)", text)
    if not match:
        return None
    places = len(match.group(1) or "")
    if match.group(2):
        return float(text[:-1]) / 100, "percentage", 10.0**-(places + 2)
    return float(text), "float", 10.0**-places


def Numbers(fods, programCsv, columns):
    program = ReadCsv(programCsv)
    h, drops = HeaderRow(program)
    first = {"all": 0, "results": min(drops)}[columns]
    sheet = next(ET.parse(fods).getroot().iter(Table + "table"))
    width = max(len(row) for row in program)
    grid = Grid(sheet, len(program), width,
                lambda cell, c: (cell.get(Office + "value-type"), cell.get(Office + "value")))
    for r, row in enumerate(program):
        for c, text in enumerate(row):
            if c < first or text == "":
                continue
            kind, value = Cell(grid, r, c) or (None, None)
            shown = ShownNumber(text)
            where = f"row {r + 1}, column {Cell(program, h, c)} {text!r}"
            if shown is None:
                if kind != "string":
                    yield f"{where}: a {kind}, expected a text"
            elif kind != shown[1]:
                yield f"{where}: a {kind}, expected a {shown[1]}"
            elif abs(float(value) - shown[0]) > shown[2] / 2 * (1 + 1e-9):
                yield f"{where}: holds {value}"


def MergedRanges(fods):
    """The first sheet's merged ranges, as A1:B2."""
    def Name(r, c):
        letters = ""
        c += 1
        while c:
            c, digit = divmod(c - 1, 26)
            letters = chr(ord("A") + digit) + letters
        return f"{letters}{r + 1}"

    sheet = next(ET.parse(fods).getroot().iter(Table + "table"))
    ranges, r = set(), 0
    for row in sheet.iter(Table + "table-row"):
        c = 0
        for cell in row:
            if cell.tag not in (Table + "table-cell", Table + "covered-table-cell"):
                continue
            rows = int(cell.get(Table + "number-rows-spanned", "1"))
            columns = int(cell.get(Table + "number-columns-spanned", "1"))
            if rows > 1 or columns > 1:
                ranges.add(f"{Name(r, c)}:{Name(r + rows - 1, c + columns - 1)}")
            c += int(cell.get(Table + "number-columns-repeated", "1"))
        r += int(row.get(Table + "number-rows-repeated", "1"))
    return ranges


def Merges(inputFods, officeFods):
    wanted, got = MergedRanges(inputFods), MergedRanges(officeFods)
    for merge in sorted(wanted - got):
        yield f"{merge} is not merged"
    for merge in sorted(got - wanted):
        yield f"{merge} is merged, the input's is not"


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
    commands = {"cells": Cells, "results": Results, "colours": Colours, "numbers": Numbers,
                "merges": Merges, "opened": Opened}
    try:
        failures = list(commands[sys.argv[1]](*sys.argv[2:]))
    except Exception as error:
        failures = [f"{sys.argv[1]} {' '.join(sys.argv[2:])}: {type(error).__name__}: {error}"]
    for failure in failures[:12]:
        print(failure)
    if len(failures) > 12:
        print(f"and {len(failures) - 12} more")
    sys.exit(1 if failures else 0)
