#!/usr/bin/env python3
"""Reference cases for the two-digit date arithmetic, from Python's datetime over
1993..2092. Each line: kind and numbers.
  add  mo d yy h mi  delta  mo d yy h mi
  btw  mo d yy h mi  mo d yy h mi  minutes
  dow  mo d yy  weekday(1 = Monday)"""
import datetime
import random

rng = random.Random(1993)
LO = datetime.datetime(1993, 1, 1)
HI = datetime.datetime(2092, 12, 31, 23, 59)
SPAN = int((HI - LO).total_seconds() // 60)


def fields(t):
    return "%d %d %d %d %d" % (t.month, t.day, t.year % 100, t.hour, t.minute)


def random_time():
    return LO + datetime.timedelta(minutes=rng.randrange(SPAN + 1))


for _ in range(3000):
    a = random_time()
    delta = rng.choice([rng.randrange(-3000, 3000), rng.randrange(-2_000_000, 2_000_000),
                        rng.randrange(-60 * 24 * 400, 60 * 24 * 400)])
    b = a + datetime.timedelta(minutes=delta)
    if LO <= b <= HI:
        print("add", fields(a), delta, fields(b))
    lo, hi = sorted([a, random_time()])
    print("btw", fields(lo), fields(hi), int((hi - lo).total_seconds() // 60))
    print("dow", a.month, a.day, a.year % 100, a.isoweekday())
# Month ends and leap days.
for year in (1996, 1999, 2000, 2003, 2004, 2092):
    for month in range(1, 13):
        first = datetime.datetime(year, month, 1)
        for delta in (-1, -1439, -1440, -1441, 1, 1440 * 31):
            b = first + datetime.timedelta(minutes=delta)
            if LO <= b <= HI:
                print("add", fields(first), delta, fields(b))
