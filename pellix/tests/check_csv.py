#!/usr/bin/env python3
"""Reads a converter CSV with the csv module and checks that given rows are in it.

usage: check_csv.py FILE EXPECTED_JSON_FILE   (a list of rows, each a list of cells)
"""
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="cp1252") as f:
    rows = list(csv.reader(f, strict=True))
with open(sys.argv[2], encoding="utf-8") as f:
    expected = json.load(f)
missing = [row for row in expected if row not in rows]
if missing:
    print("rows not found:", missing)
    sys.exit(1)
