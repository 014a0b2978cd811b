#!/usr/bin/python3
"""How close sunpole's position angle P comes to SunPy's, from 1900 to 2100.

Drives the real program (build/sunpole) through its dialogue: one run answers
many cycles (date, time, "y"), each giving the hourly table from the time
entered up to 18 h.  Every table row is compared with
sunpy.coordinates.sun.P for the same UT instant, and the difference is drawn
over time into docs/accuracy.png.

Run by hand, not in CI, with Debian's Python and its packages:

    apt-get install python3-sunpy python3-matplotlib
    /usr/bin/python3 tools/accuracy.py

No network is used: astropy's IERS download is off and its built-in tables
are used.  The instants are given to astropy as UTC, the nearest scale to
the program's Universal Time that astropy converts offline (UT1 - UTC stays
below 0.9 s since 1972).  Before 1960 astropy has no UTC and takes
TAI - UTC = 0, which puts its reference instant up to about 35 s off true UT;
P moves by less than 1 arcsecond in that time.

A lower panel shows how much of the difference comes from the time scale:
SunPy's P for the program's UT reading taken as Terrestrial Time (the
instant at which the program's series are in fact evaluated, as they take UT
as if it were dynamical time) against SunPy's P for the true UT instant.
"""

import argparse
import math
import os
import random
import re
import subprocess
import sys
import warnings

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ROW = re.compile(rb"^ *(-?\d+)\.(\d\d): +(-?\d+\.\d{8})\xf8$")
HEADING = b"Position angle of the solar north pole:"


def cycles(step_days, seed):
    """Yields (year, month, day, hour, minute): every step_days days from
    1900-01-01 to 2100-12-31, each with a start time drawn in whole minutes
    from 00:00 to 18:59."""
    import datetime

    rng = random.Random(seed)
    day = datetime.date(1900, 1, 1)
    last = datetime.date(2100, 12, 31)
    while day <= last:
        start = rng.randrange(19 * 60)
        yield day.year, day.month, day.day, start // 60, start % 60
        day += datetime.timedelta(days=step_days)


def dialogue_input(plan):
    """The typed lines for all cycles: day, month, year, time, then y, and n
    after the last table."""
    lines = []
    for year, month, day, hour, minute in plan:
        lines += [str(day), str(month), str(year), "%02d:%02d:00" % (hour, minute), "y"]
    lines[-1] = "n"
    return ("\n".join(lines) + "\n").encode("ascii")


def run_program(program, plan):
    """Runs the program on the whole plan and returns one list of
    (hour, minute, degrees) rows per cycle, as printed."""
    done = subprocess.run([program], input=dialogue_input(plan), capture_output=True, timeout=3600)
    if done.returncode != 0:
        sys.exit("%s exited %d: %s" % (program, done.returncode, done.stderr.decode(errors="replace")))
    tables = done.stdout.split(HEADING + b"\r\n")[1:]
    if len(tables) != len(plan):
        sys.exit("%d tables for %d cycles" % (len(tables), len(plan)))
    result = []
    for (year, month, day, hour, minute), table in zip(plan, tables):
        rows = []
        for line in table.split(b"\r\n"):
            if not line:
                break
            m = ROW.match(line)
            if not m:
                sys.exit("unexpected table line %r" % line)
            h, mm = int(m.group(1)), int(m.group(2))
            rows.append((h, mm, float(m.group(3))))
        want = [(h, minute) for h in range(hour, 19)]
        if [(h, mm) for h, mm, _ in rows] != want:
            sys.exit("rows of %04d-%02d-%02d %02d:%02d are %r" % (year, month, day, hour, minute, rows))
        result.append(rows)
    return result


def sunpy_p(iso, scale):
    """SunPy's P in degrees for ISO instants on the given astropy scale,
    offline."""
    from astropy.time import Time
    from sunpy.coordinates import sun

    return sun.P(Time(iso, scale=scale)).deg


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "sunpole"))
    parser.add_argument("--step-days", type=int, default=7, help="days between two cycles")
    parser.add_argument("--seed", type=int, default=1900, help="seed of the start times")
    parser.add_argument("--image", default=os.path.join(ROOT, "docs", "accuracy.png"))
    args = parser.parse_args()

    # Offline: no IERS download, built-in tables, no failure outside them.
    from astropy.utils import iers

    iers.conf.auto_download = False
    iers.conf.auto_max_age = None
    iers.conf.iers_degraded_accuracy = "warn"
    import erfa
    from astropy.utils.exceptions import AstropyWarning

    warnings.simplefilter("ignore", erfa.ErfaWarning)  # UTC before 1960: "dubious year"
    warnings.simplefilter("ignore", AstropyWarning)  # IERS and leap-second table ranges
    import logging

    logging.getLogger("astropy").setLevel(logging.ERROR)

    import numpy as np

    plan = list(cycles(args.step_days, args.seed))
    tables = run_program(args.program, plan)
    iso, years, program_p = [], [], []
    for (year, month, day, _, _), rows in zip(plan, tables):
        for h, mm, p in rows:
            iso.append("%04d-%02d-%02dT%02d:%02d:00" % (year, month, day, h, mm))
            years.append(year + (month - 1) / 12.0 + (day - 1 + (h + mm / 60.0) / 24.0) / 365.25)
            program_p.append(p)
    years = np.array(years)
    program_p = np.array(program_p)
    print("%d cycles, %d rows from %s" % (len(plan), len(iso), args.program))

    diff_ut = (program_p - sunpy_p(iso, "utc")) * 3600.0
    diff_tt = (program_p - sunpy_p(iso, "tt")) * 3600.0

    def stats(name, d):
        worst = int(np.argmax(np.abs(d)))
        rms = math.sqrt(float(np.mean(d * d)))
        print("%s: max |difference| %.2f\" (%.5f deg) at %s UT, rms %.2f\" (%.5f deg), mean %+.2f\""
              % (name, abs(d[worst]), abs(d[worst]) / 3600.0, iso[worst], rms, rms / 3600.0,
                 float(np.mean(d))))

    stats("same UT instant      ", diff_ut)
    stats("UT reading taken as TT", diff_tt)
    for first in range(1900, 2100, 25):
        part = (years >= first) & (years < first + 25)
        print("  %d-%d: max |difference| %.2f\", rms %.2f\"" % (
            first, first + 25, float(np.max(np.abs(diff_ut[part]))),
            math.sqrt(float(np.mean(diff_ut[part] ** 2)))))

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (ax, low) = plt.subplots(2, 1, figsize=(8, 4.4), dpi=100, sharex=True,
                                  gridspec_kw={"height_ratios": [3, 1]})
    ax.plot(years, diff_ut, ",", color="tab:blue", rasterized=True)
    ax.axhline(0.0, color="grey", linewidth=0.5)
    ax.set_xlim(1900, 2101)
    ax.set_ylabel("difference (arcsec)")
    ax.set_title("sunpole P \u2212 sunpy.coordinates.sun.P at the same UT instant, %d instants"
                 % len(iso), fontsize=10)
    ax.grid(True, linewidth=0.3)
    low.plot(years, diff_ut - diff_tt, ",", color="tab:orange", rasterized=True)
    low.set_ylabel("arcsec", fontsize=8)
    low.set_title("of which from evaluating the series at UT instead of dynamical time", fontsize=9)
    low.set_xlabel("year")
    low.grid(True, linewidth=0.3)
    fig.tight_layout()
    os.makedirs(os.path.dirname(args.image), exist_ok=True)
    fig.savefig(args.image, metadata={"Software": None})
    print("image written to %s" % args.image)


if __name__ == "__main__":
    main()
