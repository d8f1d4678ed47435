#!/usr/bin/python3
"""Reads the workbooks tst_report exported from the trainings in
tests/data/trainings with openpyxl and checks sheets, header blocks, merges,
titles, values, number formats, fills, borders and the cell-format rows.

The expected values are worked out by hand from the events of those files.
Usage: check_report.py <folder> [workbook ...]: the named workbooks (without
".xlsx"), by default those of tst_report. tst_runnerchoice exports one from
runs measured through the receiver emulator ("runner_choice").
"""

import datetime
import os
import sys

import openpyxl
from openpyxl.utils import get_column_letter

GREY = "FFA0A0A4"        # Qt::gray
LIGHT_GREY = "FFC0C0C0"  # Qt::lightGray
CYAN = "FF00FFFF"
WHITE = "FFFFFFFF"
SHEETS = ["Summary", "Time Individual", "Time Sum", "Speed"]

failures = []


def expect(what, actual, wanted):
    if actual != wanted:
        failures.append("%s: %r, expected %r" % (what, actual, wanted))


def expect_near(what, actual, wanted, tolerance):
    if actual is None or abs(actual - wanted) > tolerance:
        failures.append("%s: %r, expected %r" % (what, actual, wanted))


def ms(value):
    """A day-fraction cell read back as milliseconds."""
    if isinstance(value, datetime.time):
        return ((value.hour * 60 + value.minute) * 60 + value.second) * 1000 + value.microsecond / 1000.0
    if isinstance(value, (int, float)):
        return value * 86400000.0
    return None


def borders(cell):
    return {side for side in ("left", "right", "top", "bottom") if getattr(cell.border, side).style == "thin"}


def fill(cell):
    return cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else None


def check_format(ws, ref, font, size, bold, halign=None, valign=None, fill_rgb=None, sides=(), number="General",
                 wrap=None):
    c = ws[ref]
    where = "%s!%s format" % (ws.title, ref)
    expect(where + " font", (c.font.name, c.font.sz, bool(c.font.b)), (font, size, bold))
    expect(where + " alignment", (c.alignment.horizontal, c.alignment.vertical), (halign, valign))
    expect(where + " fill", fill(c), fill_rgb)
    if sides is not None:
        expect(where + " borders", borders(c), set(sides))
    expect(where + " number format", c.number_format, number)
    if wrap is not None:
        expect(where + " wrap", bool(c.alignment.wrap_text), wrap)


def width_of(ws, col):
    for dim in ws.column_dimensions.values():
        if dim.min is not None and dim.min <= col <= dim.max and dim.customWidth:
            return dim.width
    return None


def check_header(ws, t):
    """The header block; returns the last header row."""
    lap = t["run_type"] == "Lap"
    merges = {"A1:F1", "G1:I1", "A2:I2", "A3:E3", "F3:G3", "H3:I3", "A4:B4", "C4:F4", "A5:B5", "D5:E5", "J5:K5",
              "A6:B6", "D6:E6", "A7:B7", "D7:E7", "G7:H7"}
    if lap:
        merges.add("G5:H5")
    if t["note"]:
        merges.add("A9:H9")
    last = 9 if t["note"] else 7
    header_merges = {str(r) for r in ws.merged_cells.ranges if r.max_row <= last}
    expect(ws.title + " header merges", header_merges, merges)

    values = {
        "A1": t["name"], "G1": "Training Report", "A2": ws.title, "A3": "Group: " + t["group"],
        "F3": "Distance:", "H3": t["distance"], "A4": "DATE:", "C4": t["date"],
        "A5": "START Type:", "C5": t["start_type"], "D5": "RUN Type:", "F5": t["run_type"],
        "G5": "Number of Laps:" if lap else None, "I5": t.get("laps"),
        "J5": "Number of Runs:", "L5": t["runs"], "A6": "Number of Gates:", "C6": t["gates"],
        "D6": "Rest Time:", "A7": "Units:", "C7": "Metric", "D7": "Distance:", "F7": "m", "G7": "Speed:", "I7": "m/s",
        "A8": "NOTES:" if t["note"] else None, "A9": t["note"],
    }
    for ref, wanted in values.items():
        expect("%s!%s" % (ws.title, ref), ws[ref].value, wanted)
    if t["rest_ms"]:
        expect_near(ws.title + "!F6 rest time", ms(ws["F6"].value), t["rest_ms"], 0.5)
        check_format(ws, "F6", "Arial", 10, False, "left", "center", number="mm:ss")
    else:
        expect(ws.title + "!F6", ws["F6"].value, None)
    expect(ws.title + " row 1 height", ws.row_dimensions[1].height, 26)
    expect(ws.title + " row 3 height", ws.row_dimensions[3].height, 26)

    check_format(ws, "A1", "Arial", 20, True, "center", "center", GREY)
    check_format(ws, "G1", "Arial", 14, False, "center", "center", GREY, {"bottom"})
    check_format(ws, "A2", "Arial", 8, False, "center", "center")
    check_format(ws, "A3", "Arial", 14, False, None, "center", GREY)
    check_format(ws, "F3", "Arial", 14, False, "right", "center", GREY)
    check_format(ws, "H3", "Arial", 14, False, "center", "center", GREY, {"bottom"})
    for ref in ["A4", "A5", "D5", "J5", "A6", "D6", "A7", "D7", "G7"] + (["G5"] if lap else []):
        check_format(ws, ref, "Arial", 10, True, "right", "center")
    check_format(ws, "C4", "Arial", 10, False, "left", "center", sides={"bottom"})
    for ref in ["C5", "F5", "C7", "F7", "I7"] + (["I5"] if lap else []) + (["L5"] if t["runs"] else []) \
            + (["C6"] if t["gates"] else []):
        check_format(ws, ref, "Arial", 10, False, "left", "center")
    if t["note"]:
        check_format(ws, "A8", "Arial", 10, True, "right", "center")
        # The note is written over the bordered merge in the plain value format;
        # openpyxl redraws the range's edges on it, so its borders are not compared.
        check_format(ws, "A9", "Arial", 10, False, "left", "center", sides=None)
    return last


def columns_of(sheet, t):
    """(title, kind) of one run group's columns."""
    if sheet == "Summary":
        return [("Total Time", "time"), ("Speed", "speed")]
    cols = [("Speed", "speed") if sheet == "Speed" else ("Total Time", "time")]
    if t["rest_ms"]:
        cols.append(("Rest Time", "rest"))
    for k in range(1, t["gate_records"]):
        cols.append(("SP%d" % k, "speed" if sheet == "Speed" else "time"))
    return cols


NUMBER_FORMAT = {"time": "mm:ss.000", "rest": "mm:ss", "speed": "0.00"}


def check_table(ws, t, last_header_row):
    sheet = ws.title
    cols = columns_of(sheet, t)
    w = len(cols)
    T = last_header_row + 3
    persons = t["persons"]

    fixed = ["#", "Last Name", "First Name", "Group", "Personal Note"]
    for i, title in enumerate(fixed):
        expect("%s!%s%d" % (sheet, get_column_letter(i + 1), T), ws.cell(T, i + 1).value, title)
        check_format(ws, "%s%d" % (get_column_letter(i + 1), T), "Arial", 9, True, "center", "center", GREY,
                     {"left", "right", "top", "bottom"}, wrap=True)
    table_merges = {str(r) for r in ws.merged_cells.ranges if r.min_row == T - 1}
    wanted_merges = set()
    for n in range(t["runs"]):
        first = 6 + n * w
        ref = "%s%d" % (get_column_letter(first), T - 1)
        expect("%s!%s" % (sheet, ref), ws[ref].value, "Run%d" % (n + 1))
        check_format(ws, ref, "Arial", 9, True, "center", "center", WHITE, {"left", "right", "top", "bottom"},
                     wrap=True)
        if w > 1:
            wanted_merges.add("%s:%s%d" % (ref, get_column_letter(first + w - 1), T - 1))
        for c, (title, _) in enumerate(cols):
            expect("%s!%s%d" % (sheet, get_column_letter(first + c), T), ws.cell(T, first + c).value, title)
    # A one-column group is a single cell, never a one-cell merge.
    expect(sheet + " run-title merges", table_merges, wanted_merges)
    expect(sheet + " cell after the last run title", ws.cell(T, 6 + t["runs"] * w).value, None)

    if not persons:
        expect(sheet + " last row (no persons)", ws.max_row, T)
        return

    for i, p in enumerate(persons):
        r = T + 1 + i
        last = i == len(persons) - 1
        row_fill = LIGHT_GREY if i % 2 == 1 else None
        bottom = {"bottom"} if last else set()
        expect("%s row %d fixed cells" % (sheet, r), [ws.cell(r, c).value for c in range(1, 6)],
               [i + 1, p["surname"], p["name"], p["group"], p["note"]])
        check_format(ws, "A%d" % r, "Arial", 9, False, "center", "center", row_fill, {"left"} | bottom)
        for c in (2, 3, 4):
            check_format(ws, "%s%d" % (get_column_letter(c), r), "Arial", 9, False, "left", "center", row_fill,
                         bottom)
        check_format(ws, "E%d" % r, "Arial", 9, False, "left", "center", row_fill, {"right"} | bottom)

        runs = p["values"][sheet]
        for n in range(t["runs"]):
            group = runs[n] if n < len(runs) else [None] * w
            for c, (title, kind) in enumerate(cols):
                col = 6 + n * w + c
                ref = "%s%d" % (get_column_letter(col), r)
                sides = set(bottom)
                if c == 0:
                    sides.add("left")
                if c == w - 1:
                    sides.add("right")
                cell_fill = row_fill if (c > 0 or i % 2 == 1) else CYAN
                check_format(ws, ref, "Arial", 9, False, "left", "center", cell_fill, sides, NUMBER_FORMAT[kind])
                wanted = group[c]
                value = ws[ref].value
                what = "%s!%s (Run%d %s)" % (sheet, ref, n + 1, title)
                if wanted is None:
                    expect(what, value, None)
                elif kind == "speed":
                    expect_near(what, value if isinstance(value, (int, float)) else None, wanted, 1e-9)
                else:
                    expect_near(what, ms(value), wanted, 0.5)

    legend = T + len(persons) + 2
    expect(sheet + " empty row before the cell formats", [ws.cell(legend - 1, c).value for c in range(1, 4)],
           [None] * 3)
    lines = [("Time Cell Format:", "mm:ss.000"), ("Speed Cell Format:", "Number")] if sheet == "Summary" else \
        [("Cell Format:", "Number" if sheet == "Speed" else "mm:ss.000")]
    for k, (label, text) in enumerate(lines):
        r = legend + k
        expect("%s!A%d" % (sheet, r), ws.cell(r, 1).value, label)
        expect("%s!C%d" % (sheet, r), ws.cell(r, 3).value, text)
        expect("%s A%d:B%d merged" % (sheet, r, r), "A%d:B%d" % (r, r) in {str(x) for x in ws.merged_cells.ranges},
               True)
        check_format(ws, "A%d" % r, "Arial", 9, True, "right", None)
        check_format(ws, "C%d" % r, "Arial", 9, False, "left", None)
    expect(sheet + " last row", ws.max_row, legend + len(lines) - 1)

    # Widths: A to J, and every column up to the one after the last person's runs.
    end = max(10, 6 + len(persons[-1]["values"][sheet]) * w)
    for col in range(1, end + 1):
        width = width_of(ws, col)
        expect_near("%s column %s width" % (sheet, get_column_letter(col)), width, 10.71, 0.01)


def person(surname, name, group, note, summary, individual, total, speed):
    return {"surname": surname, "name": name, "group": group, "note": note,
            "values": {"Summary": summary, "Time Individual": individual, "Time Sum": total, "Speed": speed}}


NO_RUN = None  # a group the person has no run for: every cell blank
EMPTY4 = [None] * 4

TRAININGS = {
    # 3 gates 10 m apart, rest time 90 s, 2 runs. Anna: 1000 / 2250 / 4250 with
    # 30 s rest, then a run with its start only; Bob: 5000 / 6450 / 7900 with
    # 45 s rest; Cora has no runs. No rest follows the last run: its rest cell
    # is blank, where the results table shows "-NA-".
    "report_full": {
        "name": "Sprint 20", "group": "MixGroup", "distance": "20 m", "date": "30.11.2023 17:45:09",
        "start_type": "Flying", "run_type": "Run", "runs": 2, "gates": 3, "gate_records": 3, "rest_ms": 90000,
        "note": "Wind from the left",
        "persons": [
            person("Adams", "Anna", "Juniors", "left knee",
                   [[3250, 20 / 3.25], [None, None]],
                   [[3250, 30000, 1250, 2000], EMPTY4],
                   [[3250, 30000, 1250, 3250], EMPTY4],
                   [[20 / 3.25, 30000, 10 / 1.25, 10 / 2.0], EMPTY4]),
            person("Brown", "Bob", "Seniors", None,
                   [[2900, 20 / 2.9]],
                   [[2900, 45000, 1450, 1450]],
                   [[2900, 45000, 1450, 2900]],
                   [[20 / 2.9, 45000, 10 / 1.45, 10 / 1.45]]),
            person("Cole", "Cora", "Guests", None, [], [], [], []),
        ],
    },
    # No persons; a lap course of 2 gates and 2 laps (5 gate records), undated.
    "report_empty": {
        "name": "Laps", "group": "", "distance": "40 m", "date": None, "start_type": "Normal",
        "run_type": "Lap", "laps": "2", "runs": 3, "gates": 2, "gate_records": 5, "rest_ms": 0, "note": None,
        "persons": [],
    },
    # One gate, no rest time: one column per run group; the run has no duration.
    "report_onegate": {
        "name": "One", "group": "Club", "distance": "0 m", "date": "01.02.2024 08:00:00", "start_type": "Flying",
        "run_type": "Run", "runs": 1, "gates": 1, "gate_records": 1, "rest_ms": 0, "note": None,
        "persons": [person("Brown", "Bob", "Seniors", None, [[None, None]], [[None]], [[None]], [[None]])],
    },
    # Shuttle of 3 gates: Anna runs backward (finish gate 1000, middle 3000,
    # start gate 6000), Bob forward (1000 / 2500 / 4000).
    "report_shuttle": {
        "name": "Shuttle 20", "group": "Club", "distance": "20 m", "date": "02.02.2024 10:30:00",
        "start_type": "Flying", "run_type": "Shuttle", "runs": 1, "gates": 3, "gate_records": 3, "rest_ms": 0,
        "note": None,
        "persons": [
            person("Adams", "Anna", "Juniors", "left knee",
                   [[5000, 4.0]], [[5000, 2000, 3000]], [[5000, 2000, 5000]], [[4.0, 5.0, 10 / 3.0]]),
            person("Brown", "Bob", "Juniors", None,
                   [[3000, 20 / 3.0]], [[3000, 1500, 1500]], [[3000, 1500, 3000]],
                   [[20 / 3.0, 10 / 1.5, 10 / 1.5]]),
        ],
    },
}
# report_full opened after Bob was deleted from the persons database: his row
# is the same, from the names the training file stores.
TRAININGS["report_deleted"] = TRAININGS["report_full"]
REPORT_WORKBOOKS = list(TRAININGS)

# Measured by tst_runnerchoice: 3 gates 10 m apart, 3 runs, no rest time. Ann
# missed the finish of her only run, and Bob, chosen during it, started next:
# her run is gone, Bob has 2500 (1200 + 1300) and 2100 (1000 + 1100).
TRAININGS["runner_choice"] = {
    "name": "Flying 20", "group": "Sprinters", "distance": "20 m", "date": "01.03.2024 09:30:00",
    "start_type": "Flying", "run_type": "Run", "runs": 3, "gates": 3, "gate_records": 3, "rest_ms": 0,
    "note": None,
    "persons": [
        person("Adams", "Ann", "Sprinters", None, [], [], [], []),
        person("Brown", "Bob", "Sprinters", None,
               [[2500, 20 / 2.5], [2100, 20 / 2.1]],
               [[2500, 1200, 1300], [2100, 1000, 1100]],
               [[2500, 1200, 2500], [2100, 1000, 2100]],
               [[20 / 2.5, 10 / 1.2, 10 / 1.3], [20 / 2.1, 10 / 1.0, 10 / 1.1]]),
    ],
}

# Measured by tst_twoonthecourse: gates at 0, 10 and 30 m, 3 runs, no rest
# time. Bob started while Ann was still on the way: each has 3300 (1100 + 2200).
TRAININGS["two_on_course"] = {
    "name": "Sprint 30", "group": "Sprinters", "distance": "30 m", "date": "01.03.2024 09:30:00",
    "start_type": "Flying", "run_type": "Run", "runs": 3, "gates": 3, "gate_records": 3, "rest_ms": 0,
    "note": None,
    "persons": [
        person(surname, name, "Sprinters", None,
               [[3300, 30 / 3.3]],
               [[3300, 1100, 2200]],
               [[3300, 1100, 3300]],
               [[30 / 3.3, 10 / 1.1, 20 / 2.2]])
        for surname, name in (("Adams", "Ann"), ("Brown", "Bob"))
    ],
}


def main():
    folder = sys.argv[1]
    names = sys.argv[2:] or REPORT_WORKBOOKS
    for base in names:
        t = TRAININGS[base]
        path = os.path.join(folder, base + ".xlsx")
        if not os.path.exists(path):
            failures.append("%s is missing" % path)
            continue
        wb = openpyxl.load_workbook(path)
        expect(base + " sheets", wb.sheetnames, SHEETS)
        for ws in wb.worksheets:
            last = check_header(ws, t)
            check_table(ws, t, last)
            if not t["persons"]:
                cells = [c.value for row in ws.iter_rows() for c in row]
                expect(base + " " + ws.title + " without cell-format rows",
                       any(isinstance(v, str) and "Cell Format:" in v for v in cells), False)
    for line in failures:
        print("FAIL: " + line)
    print("%d workbooks checked, %d failures" % (len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
