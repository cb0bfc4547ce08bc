"""Reads a CSV report with Python's csv module and checks its data tables: every row
under a column heading has as many fields as the heading. Exit status 0 when the file
reads back; the message names the first fault otherwise."""
import csv
import sys

path, delimiter = sys.argv[1], sys.argv[2]
with open(path, newline="", encoding="cp1252") as f:
    rows = list(csv.reader(f, delimiter=delimiter, strict=True))
width = None
data_rows = 0
for number, row in enumerate(rows, 1):
    if len(row) >= 2 and row[0] == "Datum" and row[1] == "Tid":
        width = len(row)
        continue
    if row == ["Date", "Time", "Bottle", "Result"]:
        width = len(row)
        continue
    if width and len(row) > 2 and row[0][:2].isdigit():
        if len(row) != width:
            sys.exit(f"line {number}: {len(row)} fields, heading has {width}")
        data_rows += 1
    elif len(row) > 1 and row[0] not in ("", " ") and not row[0][:2].isdigit():
        width = None
if data_rows == 0:
    sys.exit("no data rows")
print(f"{data_rows} data rows")
