#!/usr/bin/python3
"""How close sunpole's reduction of disc positions comes to SunPy's frames, 1900 to 2100.

Random instants from 1900 to 2100 and random places on the disc (x toward
celestial west, y toward celestial north, in units of the apparent radius)
go through build/sunpole_spot_points, which reduces each in the perspective
from the Earth and in the orthographic projection.  SunPy reduces the same
place: turned by its own P into Helioprojective coordinates of the Earth as
observer (the plane of an image, scaled by the Sun's apparent radius from
SunPy's distance and radius, 695700 km), then transformed to
HeliographicStonyhurst and HeliographicCarrington.  Places with the model's
mu below --min-mu are left out.  Compared: the latitude, the longitude from
the central meridian (CMD) and the Carrington longitude.

The model and SunPy differ in P, B0 and L0 by their conventions (the pole,
the rotation rate, light time, UT for TT; see tools/accuracy.py), and every
reduced place inherits that.  To show what the geometry itself adds, the
same places are reduced once more by sunpole_spot_points with SunPy's P, B0,
L0 (the Carrington longitude of the disc centre in SunPy's frame, with its
light time) and distance in place of the model's; against SunPy's frames
that leaves the geometry alone.

Then the starts of Carrington rotations 1 to 2400 from the model are
compared with sunpy.coordinates.sun.carrington_rotation_time, and the
difference is set against the L0 difference at the instant, over the rate at
which L0 turns.

Run by hand, not in CI, with Debian's Python and its packages (offline):

    apt-get install python3-sunpy python3-matplotlib
    cmake --build --preset default --target sunpole_spot_points
    /usr/bin/python3 tools/spot_accuracy.py

The instants go to astropy as UTC (see tools/accuracy.py on UT, UTC before
1960 and the offline IERS tables).
"""

import argparse
import logging
import math
import os
import subprocess
import sys
import warnings

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JD1900, JD2100 = 2415020.5, 2488069.5


def offline():
    from astropy.utils import iers

    iers.conf.auto_download = False
    iers.conf.auto_max_age = None
    iers.conf.iers_degraded_accuracy = "warn"
    import erfa
    from astropy.utils.exceptions import AstropyWarning

    warnings.simplefilter("ignore", erfa.ErfaWarning)
    warnings.simplefilter("ignore", AstropyWarning)
    logging.getLogger("astropy").setLevel(logging.ERROR)


def reduce(program, jd, x, y, given=None):
    """Runs sunpole_spot_points reduce; returns an array of 14 columns per
    place: lat, cmd, lon, rho, mu of the perspective, the same of the
    orthographic projection, then P, B0, L0 (degrees) and R (AU) used."""
    import numpy as np

    lines = []
    for i in range(len(jd)):
        line = "%.10f %.17g %.17g" % (jd[i], x[i], y[i])
        if given is not None:
            line += " %.17g %.17g %.17g %.17g" % tuple(g[i] for g in given)
        lines.append(line + "\n")
    done = subprocess.run([program, "reduce"], input="".join(lines).encode("ascii"),
                          capture_output=True, timeout=600)
    if done.returncode != 0:
        sys.exit("%s exited %d" % (program, done.returncode))
    rows = np.array([[float(v) for v in line.split()]
                     for line in done.stdout.decode("ascii").splitlines()])
    if rows.shape != (len(jd), 14):
        sys.exit("%r rows from %s for %d places" % (rows.shape, program, len(jd)))
    return rows


def sunpy_reduce(jd, x, y):
    """SunPy's latitude, CMD (Stonyhurst longitude) and Carrington longitude,
    degrees, of the disc places, and its P, B0, L0 (degrees) and distance
    (AU) at the instants."""
    import astropy.units as u
    import numpy as np
    from astropy.coordinates import SkyCoord
    from astropy.time import Time
    from sunpy.coordinates import frames, get_earth, sun

    t = Time(jd, format="jd", scale="utc")
    p = sun.P(t).rad
    earth = get_earth(t)
    distance = earth.radius.to(u.km).value / 695700.0
    tan_radius = 1.0 / np.sqrt(distance * distance - 1.0)
    # Turned by -P into the axes of Helioprojective (a toward solar west, b
    # toward the projected pole), then the tangent plane into angles.
    a = (x * np.cos(p) + y * np.sin(p)) * tan_radius
    b = (y * np.cos(p) - x * np.sin(p)) * tan_radius
    tx = np.arctan(a)
    ty = np.arctan(b / np.sqrt(1.0 + a * a))
    hpc = SkyCoord(tx * u.rad, ty * u.rad,
                   frame=frames.Helioprojective(observer=earth, obstime=t))
    hgs = hpc.transform_to(frames.HeliographicStonyhurst(obstime=t))
    hgc = hpc.transform_to(frames.HeliographicCarrington(observer=earth, obstime=t))
    centre = SkyCoord(np.zeros(len(jd)) * u.rad, np.zeros(len(jd)) * u.rad,
                      frame=frames.Helioprojective(observer=earth, obstime=t))
    centre_hgc = centre.transform_to(frames.HeliographicCarrington(observer=earth, obstime=t))
    return (hgs.lat.deg, hgs.lon.wrap_at(180 * u.deg).deg, hgc.lon.wrap_at(360 * u.deg).deg,
            np.degrees(p), sun.B0(t).deg, centre_hgc.lon.wrap_at(360 * u.deg).deg,
            earth.radius.to(u.AU).value)


def wrapped(d):
    """Degrees reduced to (-180, 180]."""
    import numpy as np

    return 180.0 - np.mod(180.0 - d, 360.0)


def stats(d):
    import numpy as np

    return float(np.max(np.abs(d))), math.sqrt(float(np.mean(d * d)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "sunpole_spot_points"))
    parser.add_argument("--points", type=int, default=20000)
    parser.add_argument("--min-mu", type=float, default=0.1)
    parser.add_argument("--seed", type=int, default=2024)
    parser.add_argument("--last-rotation", type=int, default=2400)
    parser.add_argument("--image", default=os.path.join(ROOT, "docs", "accuracy-spots.png"))
    args = parser.parse_args()
    offline()
    import numpy as np

    rng = np.random.default_rng(args.seed)
    # Drawn uniformly over the disc's area, then those below the mu limit
    # left out.
    count = int(args.points * 1.15) + 100
    jd = rng.uniform(JD1900, JD2100, count)
    r = np.sqrt(rng.uniform(0.0, 1.0, count))
    angle = rng.uniform(0.0, 2.0 * math.pi, count)
    x, y = r * np.cos(angle), r * np.sin(angle)
    model = reduce(args.program, jd, x, y)
    keep = np.flatnonzero(model[:, 4] >= args.min_mu)[:args.points]
    if len(keep) < args.points:
        sys.exit("only %d places with mu >= %g" % (len(keep), args.min_mu))
    jd, x, y, model, r = jd[keep], x[keep], y[keep], model[keep], r[keep]
    years = 2000.0 + (jd - 2451545.0) / 365.25
    print("%d places, %.0f to %.0f, mu >= %g (perspective), r up to %.4f" % (
        len(jd), years.min(), years.max(), args.min_mu, r.max()))

    lat_s, cmd_s, lon_s, p_s, b0_s, l0_s, dist_s = sunpy_reduce(jd, x, y)
    alike = reduce(args.program, jd, x, y, (p_s, b0_s, l0_s, dist_s))

    def differences(columns):
        return (columns[:, 0] - lat_s, wrapped(columns[:, 1] - cmd_s),
                wrapped(columns[:, 2] - lon_s))

    full = differences(model[:, 0:5])
    geometry = differences(alike[:, 0:5])
    ortho = differences(model[:, 5:10])
    ortho_alike = differences(alike[:, 5:10])
    d_p = wrapped(model[:, 10] - p_s)
    d_b0 = model[:, 11] - b0_s
    d_l0 = wrapped(model[:, 12] - l0_s)

    def table_row(name, parts):
        cells = []
        for d in parts:
            largest, rms = stats(d)
            cells.append("%.4f | %.4f" % (largest, rms))
        print("| %s | %s |" % (name, " | ".join(cells)))

    print()
    print("| degrees, sunpole minus SunPy | latitude, largest | rms | CMD, largest | rms |"
          " Carrington longitude, largest | rms |")
    print("|---|---|---|---|---|---|---|")
    table_row("perspective, the model's P, B0, L0", full)
    table_row("orthographic, the model's P, B0, L0", ortho)
    for name, d in (("P", d_p), ("B0", d_b0), ("L0", d_l0)):
        largest, rms = stats(d)
        print("| the model's %s at the same instants | %.4f | %.4f | | | | |" % (name, largest, rms))
    print()
    print("The geometry alone (SunPy's P, B0, L0 and distance in the model's reduction):")
    for name, parts in (("perspective", geometry), ("orthographic", ortho_alike)):
        print("  %s: latitude %.2e / %.2e, CMD %.2e / %.2e, Carrington %.2e / %.2e deg"
              " (largest / rms)" % ((name,) + sum((stats(d) for d in parts), ())))
    # The part of each difference that the orientation makes: the model's
    # reduction with its own orientation minus the same with SunPy's.
    own = [model[:, 0] - alike[:, 0], wrapped(model[:, 1] - alike[:, 1]),
           wrapped(model[:, 2] - alike[:, 2])]
    added = [f - o for f, o in zip(full, own)]
    print("  the full difference minus the orientation's part: latitude %.2e, CMD %.2e,"
          " Carrington %.2e deg largest" % tuple(stats(d)[0] for d in added))
    print("  Carrington longitude difference minus (CMD difference + L0 difference): %.2e deg"
          % stats(wrapped(full[2] - full[1] - d_l0))[0])
    # Near the poles the meridians close up: the CMD difference times the
    # cosine of the latitude is the arc along the parallel.
    cos_lat = np.cos(np.radians(lat_s))
    print("  CMD difference times cos(latitude): perspective %.4f / %.4f, orthographic"
          " %.4f / %.4f deg (largest / rms)" % (stats(full[1] * cos_lat) + stats(ortho[1] * cos_lat)))
    worst = int(np.argmax(np.abs(full[1])))
    print("  largest CMD difference %.4f deg at latitude %.2f deg, r %.4f; places beyond"
          " latitude 85: %d" % (abs(full[1][worst]), lat_s[worst], r[worst],
                                int(np.count_nonzero(np.abs(lat_s) > 85.0))))
    beyond = np.abs(full[0]) > np.abs(d_b0) + np.abs(d_p) + 1e-9
    print("  places whose latitude differs by more than |B0 diff| + |P diff| of the instant: %d;"
          " largest |P diff| %.4f" % (int(np.count_nonzero(beyond)), stats(d_p)[0]))

    # Orthographic against perspective, in the model: by the distance from
    # the centre.
    rho_gap = model[:, 8] - model[:, 3]
    lon_gap = np.abs(wrapped(model[:, 6] - model[:, 1]))
    print()
    print("Orthographic minus perspective (the model), by r:")
    for low, high in ((0.0, 0.5), (0.5, 0.9), (0.9, 0.95), (0.95, 0.99), (0.99, 1.0)):
        part = (r >= low) & (r < high)
        if np.any(part):
            print("  r %.2f-%.2f: rho %.4f deg at most, CMD %.4f deg at most (%d places)" % (
                low, high, float(np.max(np.abs(rho_gap[part]))), float(np.max(lon_gap[part])),
                int(np.count_nonzero(part))))

    # Rotation starts.
    from astropy.time import Time
    from sunpy.coordinates import sun

    done = subprocess.run([args.program, "starts", "1", str(args.last_rotation)],
                          capture_output=True, timeout=600, check=True)
    starts = np.array([float(line.split()[1]) for line in done.stdout.decode().splitlines()])
    numbers = np.arange(1, args.last_rotation + 1)
    sunpy_starts = sun.carrington_rotation_time(numbers).utc.jd
    d_start = (starts - sunpy_starts) * 1440.0  # minutes
    # What L0 predicts: at the model's start (L0 = 0) SunPy's L0 is -dL0,
    # which it reaches dL0 / (rate of L0) later or earlier.
    t = Time(starts, format="jd", scale="utc")
    l0_gap = wrapped(0.0 - sun.L0(t).deg)
    rate = 360.0 / 27.2753 / 1440.0  # degrees a minute
    predicted = l0_gap / rate
    largest, rms = stats(d_start)
    print()
    print("Rotation starts 1 to %d, sunpole minus sun.carrington_rotation_time: largest %.2f min,"
          " rms %.2f min; minus what the L0 difference there predicts: %.3f min at most" % (
              args.last_rotation, largest, rms, stats(d_start - predicted)[0]))

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (a1, a2, a3, a4) = plt.subplots(4, 1, figsize=(8, 10), dpi=100,
                                         gridspec_kw={"height_ratios": [2.2, 2.2, 2.2, 2]})
    a1.plot(years, full[1] * np.cos(np.radians(lat_s)), ",", color="tab:orange",
            rasterized=True)
    a1.plot(years, full[0], ",", color="tab:blue", rasterized=True)
    a1.axhline(0.0, color="grey", linewidth=0.5)
    a1.set_xlim(1900, 2101)
    a1.set_ylabel("degrees")
    a1.set_title("sunpole minus SunPy's frames, perspective, %d places with \u03bc \u2265 %g:"
                 "\nlatitude (blue), CMD times cos(latitude), the arc along the parallel (orange)"
                 % (len(jd), args.min_mu), fontsize=9)
    a1.grid(True, linewidth=0.3)
    a2.plot(years, full[2], ",", color="tab:blue", rasterized=True)
    a2.plot(years, d_l0, ",", color="tab:red", rasterized=True)
    a2.axhline(0.0, color="grey", linewidth=0.5)
    a2.set_xlim(1900, 2101)
    a2.set_ylabel("degrees")
    a2.set_title("Carrington longitude (blue); the L0 difference at the same instants (red)",
                 fontsize=9)
    a2.grid(True, linewidth=0.3)
    a2.set_xlabel("year")
    a3.semilogy(r, np.maximum(lon_gap, 1e-12), ",", color="tab:green", rasterized=True,
                label="CMD")
    a3.semilogy(r, np.maximum(np.abs(rho_gap), 1e-12), ",", color="tab:purple", rasterized=True,
                label="\u03c1")
    for parts, colour in ((geometry, "black"),):
        a3.semilogy(r, np.maximum(np.abs(parts[1]), 1e-12), ",", color=colour, rasterized=True)
    a3.set_xlabel("r (apparent radii from the centre)")
    a3.set_ylabel("degrees")
    a3.set_title("orthographic minus perspective: CMD (green), \u03c1 (purple);\nblack: the"
                 " perspective minus SunPy, CMD, with SunPy's P, B0, L0 and distance", fontsize=9)
    a3.grid(True, linewidth=0.3)
    a4.plot(numbers, d_start, ",", color="tab:blue", rasterized=True)
    a4.plot(numbers, predicted, ",", color="tab:red", rasterized=True)
    a4.set_xlabel("Carrington rotation")
    a4.set_ylabel("minutes")
    a4.set_title("rotation start minus sun.carrington_rotation_time (blue); the L0 difference"
                 " over the rate of L0 (red)", fontsize=9)
    a4.grid(True, linewidth=0.3)
    fig.tight_layout()
    fig.savefig(args.image, metadata={"Software": None})
    print("image written to %s" % args.image)


if __name__ == "__main__":
    main()
