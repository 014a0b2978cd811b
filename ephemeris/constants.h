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

// 1582 October 15, the first date of the Gregorian calendar, as
// Year * 10000 + Month * 100 + Day; earlier dates are Julian.
inline constexpr int64_t FirstGregorianDateKey = 15821015;
inline constexpr long double FirstGregorianDate = 15821015.0L;

}  // namespace sunpole
