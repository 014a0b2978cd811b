#pragma once
// The named constants of the ephemeris, each with the digits it has always
// been computed with; the two values of pi and the degree conversions are
// in sunpole/angles.h.

#include <cstdint>

#include "sunpole/angles.h"

namespace sunpole {

// 2 pi shortened to ten digits: the mean arguments of the Sun's theory.
inline constexpr long double ShortTwoPi = 6.283185307L;
// Arcseconds to radians: TablePi / 648000.
inline constexpr long double TableArcsecondsToRadians = 4.8481368110953598766e-6L;
inline constexpr long double ArcsecondsPerDegree = 3600.0L;
inline constexpr long double ArcsecondsPerRevolution = 1296000.0L;

// The Julian Date of J2000.0 (2000 January 1, 12 h) and the days of a
// Julian century.
inline constexpr long double J2000 = 2451545.0L;
inline constexpr long double DaysPerCentury = 36525.0L;

// The Earth's mean anomaly advances by EarthMeanMotion revolutions per
// Julian century; the Sun's mean longitude exceeds it by terms of
// PerihelionRate * T + PerihelionAcceleration * T^2 arcseconds.
inline constexpr long double EarthMeanMotion = 99.9973604L;
inline constexpr long double PerihelionRate = 6191.2L;
inline constexpr long double PerihelionAcceleration = 1.1L;

// The Sun's rotation: the rotation angle turns uniformly with the sidereal
// period RotationPeriod (days) from RotationEpoch (Julian Date); the
// ascending node of the solar equator on the ecliptic lies at
// NodeLongitudeAtEpoch degrees at NodeEpoch (Julian Date) and moves by
// NodeMotion degrees in 36525 days.
inline constexpr long double RotationEpoch = 2398220.0L;
inline constexpr long double RotationPeriod = 25.38L;
inline constexpr long double NodeEpoch = 2396758.0L;
inline constexpr long double NodeLongitudeAtEpoch = 73.6667L;
inline constexpr long double NodeMotion = 1.3958333L;

// Start of Carrington rotation 1, 1853 November 9 at 21:37 UT: the Julian
// Date at which this model's L0 passes through 0 then.
inline constexpr long double CarringtonEpoch = 2398167.4009319L;

// The mean synodic rate of the rotation, revolutions a day: the rate at
// which the rotation angle gains on the Sun's mean longitude measured from
// the node, the sidereal rate less the mean motion of the Sun's longitude
// plus the motion of the node, at J2000 (the quadratic term of the
// perihelion left out).
inline constexpr long double MeanSynodicRate =
    1.0L / RotationPeriod -
    (EarthMeanMotion + PerihelionRate / ArcsecondsPerRevolution) / DaysPerCentury +
    NodeMotion / DaysPerCentury / 360.0L;
// Its period, days, rounded to ten decimals, 27.2752315786: the step of the
// rotation searches, whose instants depend on its last bits.  The quotient
// of the two whole numbers is the extended value nearest that decimal.
inline constexpr long double MeanSynodicPeriod =
    static_cast<long double>(static_cast<int64_t>(1e10L / MeanSynodicRate + 0.5L)) / 1e10L;

// 1582 October 15, the first date of the Gregorian calendar, as
// Year * 10000 + Month * 100 + Day (earlier dates are Julian), and its
// Julian Day Number; 1582 October 4, the day before it, is the last Julian
// date, and the ten dates between belong to neither calendar.
inline constexpr long double FirstGregorianDate = 15821015.0L;
inline constexpr int64_t FirstGregorianDayNumber = 2299161;

}  // namespace sunpole
