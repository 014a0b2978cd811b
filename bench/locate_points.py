"""Writes measurement lines for the benchmark of sunpole-ephemeris --locate.

    python3 bench/locate_points.py POINTS INSTANTS > FILE

POINTS lines of "INSTANT X Y" on a drawing of unit radius, the points drawn
uniformly over the disc within 0.95 radii (a fixed seed, so every run reads
the same file), the instants hour by hour from 2000-01-01, as the
million-row range of the table.  With INSTANTS equal to POINTS every line
has an instant of its own; with fewer, consecutive lines share an instant,
POINTS / INSTANTS lines each, as a drawing's spots share its instant.
"""
import datetime
import math
import random
import sys

points, instants = int(sys.argv[1]), int(sys.argv[2])
if not 0 < instants <= points or points % instants != 0:
    sys.exit("POINTS must be a multiple of INSTANTS, both > 0")
per = points // instants
rng = random.Random(20)
start = datetime.datetime(2000, 1, 1)
out = sys.stdout
for k in range(instants):
    when = (start + datetime.timedelta(hours=k)).strftime("%Y-%m-%dT%H:%M:%SZ")
    for _ in range(per):
        r = 0.95 * math.sqrt(rng.random())
        a = 2.0 * math.pi * rng.random()
        out.write(f"{when} {r * math.cos(a):.6f} {r * math.sin(a):.6f}\n")
