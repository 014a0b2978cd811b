"""Prints the timings of bench/run.sh and the ratios to their floors.

    python3 bench/ratios.py WORK TABLE_LINES SESSION_LINES

WORK holds micro.json (Google Benchmark, with median aggregates) and
short.json, table.json and range.json (bench/repeat_runs.c).  The time of one
PositionAngleAt in the end-to-end ratios is that of bench/million_angles.cpp,
run in turn with the table; the micro benchmark's time is shown beside it.  Every figure is a median
over the repetitions, as wall-clock time and as CPU time.
"""
import json
import statistics
import sys

work = sys.argv[1]
table_lines, session_lines = int(sys.argv[2]), int(sys.argv[3])
median = statistics.median

micro = {}
for b in json.load(open(f"{work}/micro.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        micro[b["run_name"][3:]] = {"wall": b["real_time"] * unit, "cpu": b["cpu_time"] * unit}
e2e = (json.load(open(f"{work}/short.json")) | json.load(open(f"{work}/table.json"))
       | json.load(open(f"{work}/range.json")))
runs = {name: {k: median(v) for k, v in r.items()} for name, r in e2e.items()}

# The million-row session and the default session differ in their rows alone.
rows = table_lines - session_lines


def row(kind):
    return (runs["table"][kind] - runs["session"][kind]) / rows


# One PositionAngleAt in the program of a million of them, its start taken
# off as that of the minimal C program.
def angle(kind):
    return (runs["million_angles"][kind] - runs["startup_floor"][kind]) / 1e6


# sunpole-ephemeris: one row of the million-row range, the 19-row range taken
# off, and one orientation with its rotation number in the program of a
# million of them.
RangeRows, ShortRangeRows = 1000000, 19


def range_row(kind):
    return (runs["range"][kind] - runs["range_short"][kind]) / (RangeRows - ShortRangeRows)


def orientation(kind):
    return (runs["million_orientations"][kind] - runs["startup_floor"][kind]) / 1e6


def ratios(kind):
    pa = micro["PositionAngleAt"][kind]
    return {
        "pa": pa / micro["PositionAngleFloor"][kind],
        "row": row(kind) / angle(kind),
        "row_micro": row(kind) / pa,
        "startup": runs["startup"][kind] / runs["startup_floor"][kind],
        "session": runs["session"][kind] / runs["session_floor"][kind],
        "table": runs["table"][kind] / (runs["million_angles"][kind] + runs["table_cat"][kind]),
        "table_micro": runs["table"][kind] / (1e6 * pa + runs["table_cat"][kind]),
        "range": runs["range"][kind]
        / (runs["million_orientations"][kind] + runs["range_cat"][kind]),
        "range_row": range_row(kind) / orientation(kind),
    }


wall, cpu = ratios("wall"), ratios("cpu")


def us(t):
    return f"{t * 1e6:11.3f} us"


def ms(t):
    return f"{t * 1e3:11.3f} ms"


print("Micro benchmarks, medians of the repetitions: wall clock, CPU time")
for name in sorted(micro):
    print(f"  {name:34s}{us(micro[name]['wall'])} {us(micro[name]['cpu'])}")
print("Stage / its floor (CPU time)")
for stage, code in [("SunEclipticCoordinates", "SunEclipticCoordinates"),
                    ("NutationAngles", "NutationAngles"),
                    ("MeanObliquity", "MeanObliquity"),
                    ("SolarAxisOrientation", "SolarAxisOrientation"),
                    ("PositionAngle", "PositionAngleAt")]:
    value = micro[code]["cpu"] / micro[stage + "Floor"]["cpu"]
    print(f"  {code:34s}{value:8.3f}")
print("End to end, medians of the runs: wall clock, CPU time, peak resident set")
for name, r in runs.items():
    print(f"  {name:34s}{ms(r['wall'])} {ms(r['cpu'])} {r['peak_kib']:9.0f} KiB")
print(f"  {'one table row':34s}{us(row('wall'))} {us(row('cpu'))}"
      f"   (table - session) / {rows} rows")
print(f"  {'one angle of million_angles':34s}{us(angle('wall'))} {us(angle('cpu'))}"
      f"   (million_angles - startup_floor) / 10^6")
print(f"  {'one row of the range':34s}{us(range_row('wall'))} {us(range_row('cpu'))}"
      f"   (range - range_short) / {RangeRows - ShortRangeRows} rows")
print(f"  {'one orientation':34s}{us(orientation('wall'))} {us(orientation('cpu'))}"
      f"   (million_orientations - startup_floor) / 10^6")
print()
print(f"Ratios {'wall':>51s} {'CPU':>8s}   target")


def show(label, key, target=None):
    text = f"  {label:50s}{wall[key]:8.3f} {cpu[key]:8.3f}"
    if target is not None:
        met = [wall[key] <= target, cpu[key] <= target]
        verdict = "met" if all(met) else ("met by one measure" if any(met) else "MISSED")
        text += f"   <= {target:g}  {verdict}"
    print(text)


show("PositionAngleAt / its floor", "pa")
show("one table row / one PositionAngleAt", "row", 1.5)
show("  the same, PositionAngleAt of the micro benchmark", "row_micro", 1.5)
show("start-up / minimal C program", "startup", 2.0)
show("default session / minimal C program", "session")
show("million-row table / (10^6 PositionAngleAt + cat)", "table")
show("  the same, PositionAngleAt of the micro benchmark", "table_micro")
show("ephemeris range / (10^6 orientations + cat)", "range", 1.2)
show("  one range row / one orientation", "range_row")

# Peak memory: "the same" when the table's median peak lies within the spread
# of the default session's own peaks (at least one 4 KiB page either way).
table_peak, session_peak = runs["table"]["peak_kib"], runs["session"]["peak_kib"]
spread = max(max(e2e["session"]["peak_kib"]) - min(e2e["session"]["peak_kib"]), 4)
same = abs(table_peak - session_peak) <= spread
print(f"  {'peak memory, million-row table / session':50s}{table_peak / session_peak:8.3f}"
      f"            same  {'met' if same else 'MISSED'}"
      f" ({table_peak:.0f} and {session_peak:.0f} KiB; session runs vary by {spread} KiB)")

# The same for sunpole-ephemeris: the million-row range against 19 rows.
range_peak, short_peak = runs["range"]["peak_kib"], runs["range_short"]["peak_kib"]
spread = max(max(e2e["range_short"]["peak_kib"]) - min(e2e["range_short"]["peak_kib"]), 4)
same = abs(range_peak - short_peak) <= spread
print(f"  {'peak memory, million-row range / 19 rows':50s}{range_peak / short_peak:8.3f}"
      f"            same  {'met' if same else 'MISSED'}"
      f" ({range_peak:.0f} and {short_peak:.0f} KiB; 19-row runs vary by {spread} KiB)")
