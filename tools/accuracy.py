#!/usr/bin/python3
"""How close sunpole's P, B0, L0 and rotation number come to SunPy's, 1900 to 2100.

Drives the real program (build/sunpole) through its dialogue: one run answers
many cycles (date, time, "y"), each giving the hourly table from the time
entered up to 18 h.  Every table row is compared with
sunpy.coordinates.sun.P for the same UT instant.  Then the same instants go,
all in one run, through standard input to build/sunpole-ephemeris, whose B0,
L0 and rotation number are compared with sun.B0, sun.L0 and
sun.carrington_rotation_number (and whose P must equal the dialogue's, digit
for digit).  The differences are drawn over time into docs/accuracy.png.

Run by hand, not in CI, with Debian's Python and its packages:

    apt-get install python3-sunpy python3-matplotlib
    /usr/bin/python3 tools/accuracy.py

No network is used: astropy's IERS download is off and its built-in tables
are used.  The instants are given to astropy as UTC, the nearest scale to
the program's Universal Time that astropy converts offline (UT1 - UTC stays
below 0.9 s since 1972).  Before 1960 astropy has no UTC and takes
TAI - UTC = 0, which puts its reference instant up to about 35 s off true UT;
P moves by less than 1 arcsecond in that time.

The conventions of the two differ, and L0 shows it most; each part is
printed on its own:
- SunPy's L0 is by default antedated by the light time from the nearest
  point of the Sun's surface (some 8 minutes, 0.08 degrees of rotation); the
  model has no light time.  L0 is also compared without that correction.
- Neither applies the stellar aberration by default (the model's solar
  longitude is geometric); the change with SunPy's aberration correction is
  printed.
- The model takes UT for dynamical time; SunPy turns the Sun with TT.
  Readings taken as TT show how much that explains.
- SunPy turns the Sun at 14.1844 degrees a day, the model at 360 degrees in
  25.38 days: the L0 difference drifts by their difference.
- SunPy holds the Sun's pole fixed in the ICRS and counts the prime meridian
  from its node on the ICRS equator; the model's node moves on the ecliptic
  of date.  The part of the B0 and L0 differences that the two poles make is
  computed with ERFA (the pole's node on the mean ecliptic of date and the
  Sun's geometric longitude) and taken off.

The second panel shows how much of the P difference comes from the time
scale: SunPy's P for the program's UT reading taken as Terrestrial Time (the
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


def run_ephemeris(program, iso):
    """Runs sunpole-ephemeris once on all instants through standard input and
    returns arrays of P, B0, L0 (degrees) and the rotation number."""
    import numpy as np

    text = "".join(t + "Z\n" for t in iso).encode("ascii")
    done = subprocess.run([program, "--decimals", "8", "-"], input=text, capture_output=True,
                          timeout=3600)
    if done.returncode != 0:
        sys.exit("%s exited %d: %s" % (program, done.returncode, done.stderr.decode(errors="replace")))
    lines = done.stdout.decode("ascii").split("\n")
    if lines[0] != "instant\tjd\tP\tB0\tL0\trotation":
        sys.exit("unexpected header %r from %s" % (lines[0], program))
    if lines[-1] != "" or len(lines) != len(iso) + 2:
        sys.exit("%d rows for %d instants from %s" % (len(lines) - 2, len(iso), program))
    columns = [[], [], [], []]
    for t, line in zip(iso, lines[1:-1]):
        fields = line.split("\t")
        if len(fields) != 6 or fields[0] != t + "Z":
            sys.exit("row %r for the instant %s" % (line, t))
        for column, field in zip(columns, fields[2:]):
            column.append(float(field))
    return [np.array(c) for c in columns]


def sunpy_p(iso, scale):
    """SunPy's P in degrees for ISO instants on the given astropy scale,
    offline."""
    from astropy.time import Time
    from sunpy.coordinates import sun

    return sun.P(Time(iso, scale=scale)).deg


def model_node(jd):
    """The model's ascending node K of the solar equator on the ecliptic of
    date and its inclination I, degrees, for UT Julian Dates."""
    return 73.6667 + 1.3958333 * (jd - 2396758.0) / 36525.0, 7.25


def sunpy_node(jd1, jd2):
    """The ascending node and the inclination, degrees, of the solar equator
    of SunPy's fixed pole (HCRS right ascension 286.13, declination 63.87
    degrees) on the mean ecliptic of date (IAU 2006), for TT Julian Dates
    given in two parts."""
    import erfa
    import numpy as np

    ra, dec = np.radians(286.13), np.radians(63.87)
    pole = np.array([np.cos(dec) * np.cos(ra), np.cos(dec) * np.sin(ra), np.sin(dec)])
    x, y, z = np.einsum("nij,j->in", erfa.ecm06(jd1, jd2), pole)
    return np.degrees(np.arctan2(y, x)) + 90.0, 90.0 - np.degrees(np.arcsin(z))


def sun_longitude(jd1, jd2):
    """Geometric ecliptic longitude of the Sun on the mean ecliptic and
    equinox of date, degrees, from ERFA's Earth (epv00), for TT Julian Dates
    given in two parts."""
    import erfa
    import numpy as np

    heliocentric, _ = erfa.epv00(jd1, jd2)
    x, y, _ = np.einsum("nij,nj->in", erfa.ecm06(jd1, jd2), -heliocentric["p"])
    return np.degrees(np.arctan2(y, x))


def node_arc(jd1, jd2):
    """Arc along the solar equator of SunPy's pole from its ascending node on
    the ICRS equator (the origin of SunPy's prime meridian) to its ascending
    node on the mean ecliptic of date (the origin of the model's), degrees,
    for TT Julian Dates given in two parts."""
    import erfa
    import numpy as np

    ra, dec = np.radians(286.13), np.radians(63.87)
    pole = np.array([np.cos(dec) * np.cos(ra), np.cos(dec) * np.sin(ra), np.sin(dec)])
    equator_node = np.cross([0.0, 0.0, 1.0], pole)
    equator_node /= np.linalg.norm(equator_node)
    ecliptic_pole = erfa.ecm06(jd1, jd2)[:, 2, :]  # the third row: the pole of the ecliptic
    ecliptic_node = np.cross(ecliptic_pole, pole)
    ecliptic_node /= np.linalg.norm(ecliptic_node, axis=1)[:, None]
    sine = np.einsum("nj,j->n", np.cross(equator_node, ecliptic_node), pole)
    return np.degrees(np.arctan2(sine, ecliptic_node @ equator_node))


def longitude_of_centre(longitude, node, inclination):
    """The model's eta, the Earth's longitude on the solar equator counted
    from the node, atan2(-cos I sin(L - K), -cos(L - K)), degrees."""
    import numpy as np

    u = np.radians(longitude - node)
    return np.degrees(np.arctan2(-np.cos(np.radians(inclination)) * np.sin(u), -np.cos(u)))


def latitude_of_centre(longitude, node, inclination):
    """B0 of the model's formula, asin(sin I sin(L - K)), degrees."""
    import numpy as np

    return np.degrees(np.arcsin(np.sin(np.radians(inclination))
                                * np.sin(np.radians(longitude - node))))


def wrapped(d):
    """Degrees reduced to (-180, 180]."""
    import numpy as np

    return 180.0 - np.mod(180.0 - d, 360.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "sunpole"))
    parser.add_argument("--ephemeris-program",
                        default=os.path.join(ROOT, "build", "sunpole-ephemeris"))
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

    # B0, L0 and the rotation number of sunpole-ephemeris for the same instants.
    tool_p, tool_b0, tool_l0, tool_rot = run_ephemeris(args.ephemeris_program, iso)
    unequal = int(np.count_nonzero(tool_p != program_p))
    if unequal:
        first = int(np.argmax(tool_p != program_p))
        sys.exit("%s: P differs from the dialogue's in %d rows, first at %s UT (%r and %r)"
                 % (args.ephemeris_program, unequal, iso[first], tool_p[first], program_p[first]))
    print("%s: the same %d instants, P equal to the dialogue's in every row"
          % (args.ephemeris_program, len(iso)))

    from astropy.time import Time
    from sunpy.coordinates import sun

    utc, tt = Time(iso, scale="utc"), Time(iso, scale="tt")
    diff_b0 = (tool_b0 - sun.B0(utc).deg) * 3600.0
    diff_b0_tt = (tool_b0 - sun.B0(tt).deg) * 3600.0
    # L0 in degrees, reduced to (-180, 180]: SunPy's default (light time to the
    # nearest point of the surface, no aberration), then without the light
    # time, with the aberration as well, and without the light time for the
    # reading taken as TT.
    diff_l0 = wrapped(tool_l0 - sun.L0(utc).deg)
    diff_l0_geometric = wrapped(tool_l0 - sun.L0(utc, light_travel_time_correction=False).deg)
    diff_l0_aberration = wrapped(tool_l0 - sun.L0(utc, aberration_correction=True).deg)
    diff_l0_residual = wrapped(tool_l0 - sun.L0(tt, light_travel_time_correction=False).deg)
    diff_rot = tool_rot - sun.carrington_rotation_number(utc)
    # The part of the B0 difference that the two poles make: the model's
    # formula with its own node and inclination against the same formula
    # with those of SunPy's pole on the ecliptic of date, both for SunPy's
    # geometric longitude of the Sun.
    longitude = sun_longitude(tt.jd1, tt.jd2)
    node, inclination = model_node(utc.jd1 + utc.jd2)
    pole_node, pole_inclination = sunpy_node(tt.jd1, tt.jd2)
    node_b0 = (latitude_of_centre(longitude, node, inclination)
               - latitude_of_centre(longitude, pole_node, pole_inclination)) * 3600.0
    # The same for L0: the longitude on the solar equator from either node,
    # less the arc between SunPy's two nodes, counted from its value at J2000
    # (the zeros of the two longitudes are compared at J2000 below).
    # (The model's node moves 4e-7 degrees in the minute between UT and TT.)
    def pole_part(jd1, jd2, longitude):
        node, inclination = model_node(jd1 + jd2)
        pole_node, pole_inclination = sunpy_node(jd1, jd2)
        return (longitude_of_centre(longitude, node, inclination)
                - longitude_of_centre(longitude, pole_node, pole_inclination)
                - node_arc(jd1, jd2))

    j2000 = np.array([2451545.0]), np.array([0.0])
    node_l0 = wrapped(pole_part(tt.jd1, tt.jd2, longitude)
                      - pole_part(j2000[0], j2000[1], sun_longitude(*j2000)))
    # SunPy turns the Sun at 14.1844 degrees a day of TT from J2000, the model
    # at 360 / 25.38 degrees a day of UT: the model's L0 falls behind by the
    # difference, counted here from J2000.
    spin_l0 = (14.1844 - 360.0 / 25.38) * (tt.jd1 - 2451545.0 + tt.jd2)

    def summary(name, d, unit, scale, decimals, part=None):
        """Largest |difference|, rms and mean of d (in unit, shown also in
        the second unit by scale), over all instants or the part given."""
        index = np.arange(len(d)) if part is None else np.flatnonzero(part)
        values = d[index]
        worst = int(index[int(np.argmax(np.abs(values)))])
        rms = math.sqrt(float(np.mean(values * values)))
        second = {"\"": "deg", "deg": "\"", "rot": "deg"}[unit]
        form = "%%.%df%%s" % decimals
        print("%s: max |difference| %s (%s) at %s UT, rms %s (%s), mean %s" % (
            name, form % (abs(d[worst]), unit), "%.5f%s" % (abs(d[worst]) * scale, second),
            iso[worst], form % (rms, unit), "%.5f%s" % (rms * scale, second),
            form % (float(np.mean(values)), unit)))

    def trend(name, d, unit):
        """Straight line through d against the year: value at 2000 and slope
        per century."""
        slope, at2000 = np.polyfit((years - 2000.0) / 100.0, d, 1)
        print("%s: %+.4f%s at 2000, %+.4f%s per century" % (name, at2000, unit, slope, unit))

    print()
    recent = (years >= 2000) & (years < 2025)
    for label, part in (("1900-2100", None), ("2000-2025", recent)):
        print("%s:" % label)
        summary("  B0, same UT instant           ", diff_b0, "\"", 1 / 3600.0, 2, part)
        summary("  L0, SunPy with light time     ", diff_l0, "deg", 3600.0, 4, part)
        summary("  rotation number               ", diff_rot, "rot", 360.0, 6, part)
    print("B0, L0 and the rotation in steps of 25 years (largest and rms):")
    for first in range(1900, 2100, 25):
        part = (years >= first) & (years < first + 25)

        def rms(d):
            return math.sqrt(float(np.mean(d[part] ** 2)))

        print("  %d-%d: B0 %.2f\" %.2f\", L0 %.4f deg %.4f deg, rotation %.6f %.6f" % (
            first, first + 25, float(np.max(np.abs(diff_b0[part]))), rms(diff_b0),
            float(np.max(np.abs(diff_l0[part]))), rms(diff_l0),
            float(np.max(np.abs(diff_rot[part]))), rms(diff_rot)))
    whole = int(np.count_nonzero(np.abs(diff_rot) > 0.5))
    print("rotation numbers a whole rotation apart: %d; rotation minus (-L0) difference, "
          "largest %.2e deg" % (whole, float(np.max(np.abs(diff_rot * 360.0 + diff_l0)))))
    print("Conventions, 1900-2100 (sunpole minus SunPy):")
    print("  B0: the UT reading taken as TT moves the difference by %.2f\" to %.2f\"" % (
        float(np.min(diff_b0_tt - diff_b0)), float(np.max(diff_b0_tt - diff_b0))))
    node_gap = node - pole_node
    print("  the model's node minus that of SunPy's pole on the ecliptic of date: %+.4f deg in"
          " 1900, %+.4f deg in 2100; that pole's inclination %.4f to %.4f deg" % (
              float(node_gap[0]), float(node_gap[-1]), float(np.min(pole_inclination)),
              float(np.max(pole_inclination))))
    summary("  B0 without the part from the two poles", diff_b0 - node_b0, "\"", 1 / 3600.0, 2)
    trend("  L0 against SunPy's default              ", diff_l0, " deg")
    summary("  L0 against SunPy's L0 without light time", diff_l0_geometric, "deg", 3600.0, 4)
    trend("  L0 against SunPy's L0 without light time", diff_l0_geometric, " deg")
    light = diff_l0_geometric - diff_l0
    print("  L0 light time (SunPy's default, not in the model): %.4f to %.4f deg" % (
        float(np.min(light)), float(np.max(light))))
    aberration = diff_l0_aberration - diff_l0
    print("  L0 aberration (in neither; SunPy's option): %.2f\" to %.2f\"" % (
        float(np.min(aberration)) * 3600.0, float(np.max(aberration)) * 3600.0))
    ut_part = diff_l0_residual - diff_l0_geometric
    print("  L0 UT reading taken as TT: %.4f to %.4f deg" % (
        float(np.min(ut_part)), float(np.max(ut_part))))
    trend("  L0 rotation rate, 14.1844 against 360/25.38 deg/day", spin_l0, " deg")
    trend("  L0 the two poles                        ", node_l0, " deg")
    rest = diff_l0_residual - spin_l0 - node_l0
    trend("  L0 what remains: zero of the longitudes ", rest, " deg")
    print("  L0 what remains: rms %.4f deg about its mean, largest deviation %.4f deg" % (
        float(np.std(rest)), float(np.max(np.abs(rest - np.mean(rest))))))

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (ax, low, b0, l0, rot) = plt.subplots(
        5, 1, figsize=(8, 10.5), dpi=100, sharex=True,
        gridspec_kw={"height_ratios": [3, 1, 2.2, 2.6, 2.2]})
    ax.plot(years, diff_ut, ",", color="tab:blue", rasterized=True)
    ax.axhline(0.0, color="grey", linewidth=0.5)
    ax.set_xlim(1900, 2101)
    ax.set_ylabel("P (arcsec)")
    ax.set_title("sunpole P \u2212 sunpy.coordinates.sun.P at the same UT instant, %d instants"
                 % len(iso), fontsize=10)
    ax.grid(True, linewidth=0.3)
    low.plot(years, diff_ut - diff_tt, ",", color="tab:orange", rasterized=True)
    low.set_ylabel("arcsec", fontsize=8)
    low.set_title("of which from evaluating the series at UT instead of dynamical time", fontsize=9)
    low.grid(True, linewidth=0.3)
    b0.plot(years, diff_b0, ",", color="tab:blue", rasterized=True)
    b0.plot(years, diff_b0 - node_b0, ",", color="tab:red", rasterized=True)
    b0.axhline(0.0, color="grey", linewidth=0.5)
    b0.set_ylabel("B0 (arcsec)")
    b0.set_title("sunpole-ephemeris B0 \u2212 sun.B0 (blue); red: without the part from "
                 "the moving node against SunPy's fixed pole", fontsize=9)
    b0.grid(True, linewidth=0.3)
    l0.plot(years, diff_l0, ",", color="tab:blue", rasterized=True)
    l0.plot(years, diff_l0_geometric, ",", color="tab:green", rasterized=True)
    l0.plot(years, rest, ",", color="tab:red", rasterized=True)
    l0.axhline(0.0, color="grey", linewidth=0.5)
    l0.set_ylabel("L0 (degrees)")
    l0.set_title("L0 \u2212 sun.L0: blue SunPy's default (with light time), green without "
                 "light time;\nred also with TT for the UT reading, less the rotation rates"
                 " and the poles", fontsize=9)
    l0.grid(True, linewidth=0.3)
    rot.plot(years, diff_rot * 1e4, ",", color="tab:blue", rasterized=True)
    rot.axhline(0.0, color="grey", linewidth=0.5)
    rot.set_ylabel("10\u207b\u2074 rotations")
    rot.set_title("rotation number \u2212 sun.carrington_rotation_number", fontsize=10)
    rot.grid(True, linewidth=0.3)
    degrees = rot.secondary_yaxis("right", functions=(lambda r: r * 0.036, lambda d: d / 0.036))
    degrees.set_ylabel("degrees, \u2212(L0 difference)", fontsize=8)
    rot.set_xlabel("year")
    fig.tight_layout()
    os.makedirs(os.path.dirname(args.image), exist_ok=True)
    fig.savefig(args.image, metadata={"Software": None})
    print("image written to %s" % args.image)


if __name__ == "__main__":
    main()
