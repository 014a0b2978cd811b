"""SunPy's vectorised frame transformation of the benchmark's spots.

    /usr/bin/python3 bench/sunpy_spots.py FILE [LIMIT]

Reads the lines of bench/locate_points.py (the first LIMIT of them when
given) and reduces them with SunPy as a script writer would: the drawing's
celestial frame turned by P (sunpy.coordinates.sun.P) and scaled by the
apparent radius (sun.angular_radius) into Helioprojective coordinates with
the Earth as observer, then transformed to HeliographicStonyhurst and
HeliographicCarrington.  The orientation of all instants is one vectorised
call; then all lines of one instant form one vectorised transformation, and
lines with instants of their own one transformation over all of them.
Prints one line: points, instants, seconds for the whole reduction, and
seconds for the two frame transformations alone.
"""
import sys
import time
import warnings

import astropy.units as u
import numpy as np
from astropy.coordinates import SkyCoord
from astropy.time import Time
from sunpy.coordinates import frames, get_earth, sun

warnings.filterwarnings("ignore")

path = sys.argv[1]
limit = int(sys.argv[2]) if len(sys.argv) > 2 else None
texts, xs, ys = [], [], []
with open(path) as f:
    for k, line in enumerate(f):
        if limit is not None and k >= limit:
            break
        t, x, y = line.split()
        texts.append(t)
        xs.append(float(x))
        ys.append(float(y))
xs, ys = np.array(xs), np.array(ys)
# Runs of equal instants.
starts = [0] + [k for k in range(1, len(texts)) if texts[k] != texts[k - 1]]
bounds = list(zip(starts, starts[1:] + [len(texts)]))


def orientation(times):
    """The Earth, P and the apparent radius at the instants, in one call."""
    return get_earth(times), sun.P(times), sun.angular_radius(times)


def transform(times, earth, p, radius, x, y):
    """Seconds of the two frame transformations."""
    c, s = np.cos(p), np.sin(p)
    # Celestial west and north to the Sun's west and north.
    hpc = SkyCoord((x * c + y * s) * radius, (-x * s + y * c) * radius,
                   frame=frames.Helioprojective(observer=earth, obstime=times))
    t0 = time.perf_counter()
    hpc.transform_to(frames.HeliographicStonyhurst(obstime=times))
    hpc.transform_to(frames.HeliographicCarrington(observer=earth, obstime=times))
    return time.perf_counter() - t0


# A first call outside the timing: SunPy and astropy load their data then.
first = Time(texts[0], scale="utc")
transform(first, *orientation(first), xs[:1], ys[:1])
t0 = time.perf_counter()
# The orientation of every instant in one vectorised call.
times = Time([texts[a] for a, _ in bounds], scale="utc")
earth, p, radius = orientation(times)
if len(bounds) == len(texts):
    frames_only = transform(times, earth, p, radius, xs, ys)
else:
    frames_only = 0.0
    for k, (a, b) in enumerate(bounds):
        frames_only += transform(times[k], earth[k], p[k], radius[k], xs[a:b], ys[a:b])
total = time.perf_counter() - t0
print(f"{len(texts)} {len(bounds)} {total:.6f} {frames_only:.6f}")
