#pragma once
// The two values of pi in use and the conversions between radians and
// degrees, each with the digits it has always been computed with: the
// 17-digit pi of the tables (3.1415926535897932) and pi to full extended
// precision.  Every name built from one of them begins with Table or Full
// and says which.

namespace sunpole {

// Pi to 17 significant digits: the degrees of every printed table are
// radians / TablePi * 180, and the rotation and the node of the solar
// equator are reckoned with it.
inline constexpr long double TablePi = 3.1415926535897932L;
// 2 TablePi, TablePi / 2, and the double nearest TablePi / 2.
inline constexpr long double TableTwoPi = 6.2831853071795864L;
inline constexpr long double TableHalfPi = 1.5707963267948966L;
inline constexpr double TableHalfPiDouble = 1.5707963267948966;
// Pi, 2 pi and pi / 2 to full extended precision: the mean obliquity, the
// Sun's longitude and latitude, the disc geometry and the spot positions.
inline constexpr long double FullPi = 3.14159265358979323846L;
inline constexpr long double FullTwoPi = 6.283185307179586477L;
inline constexpr long double FullHalfPi = 1.57079632679489661923L;

// Degrees to radians: TablePi / 180, and FullPi / 180.
inline constexpr long double TableDegreesToRadians = 0.017453292519943295556L;
inline constexpr long double FullDegreesToRadians = 0.017453292519943295769L;
// Radians to degrees and to arcseconds, 180 / FullPi and 648000 / FullPi:
// the disc geometry and the spot positions.
inline constexpr long double FullDegreesPerRadian = 57.2957795130823208768L;
inline constexpr long double FullArcsecondsPerRadian = 206264.806247096355156L;

// Radians to degrees as the tables print them: divided by TablePi, then
// multiplied by 180, both in extended.
inline long double TableDegrees(long double Radians) { return Radians / TablePi * 180.0L; }

}  // namespace sunpole
