"""Reads a file the program wrote with a reader of its own and prints what it found as JSON.

csv FILE   -> {"bom": bool, "rows": [[field, ...], ...]}        (Python's csv module, ';' separated)
xlsx FILE  -> {"sheets": [...], "cells": [[row, col, value, type, number_format, bold], ...],
               "widths": {"A": width, ...}}                   (openpyxl)
"""
import csv
import datetime
import json
import sys


def read_csv(path):
    with open(path, "rb") as raw:
        bom = raw.read(3) == b"\xef\xbb\xbf"
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, delimiter=";", strict=True))
    return {"bom": bom, "rows": rows}


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            if isinstance(value, datetime.time):
                value = value.isoformat()
            elif isinstance(value, (datetime.datetime, datetime.date)):
                value = "date:" + value.isoformat()
            cells.append([cell.row, cell.column, value, type(cell.value).__name__, cell.number_format,
                          bool(cell.font.b)])
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items()}
    return {"sheets": book.sheetnames, "cells": cells, "widths": widths}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    print(json.dumps({"csv": read_csv, "xlsx": read_xlsx}[kind](path), ensure_ascii=False))
