#pragma once
// FITS pictures: the primary image of a FITS file, scaled to grey levels
// for display, the header values that place the Sun in it, and the disc and
// north that a helioprojective world coordinate system gives directly.
//
// Rows: FITS pixel row 1 is the bottom of the picture.  The grey levels
// are returned top row first, as the page shows a picture (its y growing
// downward), so FITS pixel (p1, p2) (1-based, centre of the pixel) is at
// image x = p1 - 0.5, y = Height + 0.5 - p2, pixel centres at .5.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sunpole {

// A numeric header value, when the header has it.
struct FitsNumber {
  bool Present = false;
  double Value = 0.0;
};

// The header values of the primary image that the page uses.
struct FitsHeader {
  int32_t Bitpix = 0;
  std::string DateObs;   // DATE-OBS (or DATE_OBS) as written, quotes and blanks off
  std::string TimeObs;   // TIME-OBS, for a DATE-OBS that holds the date alone
  std::string Ctype1, Ctype2, Cunit1, Cunit2;
  FitsNumber Crpix1, Crpix2, Crval1, Crval2, Cdelt1, Cdelt2;
  FitsNumber Crota2;     // CROTA2, or CROTA, degrees
  FitsNumber Pc11, Pc12, Pc21, Pc22;
  FitsNumber RsunObs;    // RSUN_OBS (or RSUN_ARC), arcseconds
  FitsNumber RsunRef;    // RSUN_REF, metres
  FitsNumber DsunObs;    // DSUN_OBS, metres
};

// A FITS picture, or why it was refused.
struct FitsPicture {
  bool Read = false;
  std::string Problem;          // when refused: one line for the page
  int32_t Width = 0;            // NAXIS1
  int32_t Height = 0;           // NAXIS2
  std::vector<uint8_t> Pixels;  // Width * Height grey levels, top row first
  FitsHeader Header;
};

// Reads the primary image of a FITS file.
//
// Given:    Bytes, Size   the file, any bytes
// Returned: the picture (Read) or one line saying what is wrong.  Taken:
//           a header of 80-byte cards in 2880-byte blocks beginning with
//           SIMPLE = T and ending in END; BITPIX 8, 16, 32, 64, -32 or -64;
//           NAXIS 2, or 3 with NAXIS3 = 1; NAXIS1 and NAXIS2 from 1 to
//           LargestPictureSide and at most LargestPicturePixels in all; the
//           data big-endian right after the header, all of it present (the
//           last block's padding may be missing).
//
// The physical value is BZERO + BSCALE * stored (BLANK, NaN and the
// infinities are no value).  Grey level 0 is the 0.5th percentile of the
// values and 255 the 99.5th (from an even sample of at most 2^20 values),
// linear between, and 0 where there is no value; when those percentiles
// agree, the least and greatest values; a flat picture is all 0.  Nothing
// is allocated beyond the picture's own size.
FitsPicture ReadFits(const uint8_t* Bytes, std::size_t Size);

// The disc and north given by a helioprojective world coordinate system.
struct WcsDisc {
  bool Found = false;
  std::string Problem;      // when not found: one line for the page
  double CentreX = 0.0;     // where helioprojective (0, 0) lies, image pixels
  double CentreY = 0.0;     //   (see above: top row first, centres at .5)
  double Radius = 0.0;      // the limb's radius, pixels
  double SolarNorth = 0.0;  // degrees counterclockwise from up in which the
                            //   helioprojective y axis (the Sun's north
                            //   pole) points, (-180, 180]
  bool Mirror = false;      // helioprojective west lies counterclockwise
                            //   of north (the picture is mirrored)
};

// The disc of a picture with a solar world coordinate system.
//
// Given:    Picture  a picture read by ReadFits
// Returned: the disc (Found), or the reason there is none.  Taken: CTYPE1
//           and CTYPE2 HPLN-TAN and HPLT-TAN (the gnomonic projection,
//           CUNIT arcsec, arcmin, deg (the default), rad or mas) or
//           SOLAR-X and SOLAR-Y (linear, arcsec unless CUNIT says
//           otherwise); CRPIX, CDELT (both not 0, the pixels square to
//           0.1 %), CRVAL (default 0), the PC matrix or else CROTA2; the
//           Sun's angular radius from RSUN_OBS, else from RSUN_REF and
//           DSUN_OBS.
//
// The centre is where the projection puts helioprojective (0, 0) (the TAN
// projection solved exactly, so that a reference value far from the Sun
// places it too); the radius that of the limb's circle, tan(rsun) on the
// gnomonic plane, over the pixel's size; north the direction of the
// intermediate y axis (exact at the reference pixel; the projection turns
// it by less than 10^-5 degree across the disc).
WcsDisc DiscFromWcs(const FitsPicture& Picture);

// The angle of celestial north in a picture from that of the Sun's north
// pole.
//
// Given:    SolarNorth  double  degrees counterclockwise from up of the
//                               Sun's north pole (WcsDisc.SolarNorth)
//           P           double  the position angle of the Sun's axis,
//                               degrees from celestial north through east
//           Mirror      bool    east lies clockwise of north
// Returned:             double  degrees counterclockwise from up of
//                               celestial north, as --north of the image
//                               form takes it, (-180, 180]
//
// East is 90 degrees counterclockwise of north (clockwise when mirrored),
// and the Sun's pole lies P degrees from north toward east.
double CelestialNorthOf(double SolarNorth, double P, bool Mirror);

// The instant of a FITS picture in the text the command reads.
//
// Given:    Header   its DATE-OBS and TIME-OBS
// Returned: Instant  YYYY-MM-DDTHH:MM:SS[.fraction]Z, the fraction cut to
//                    9 digits, or YYYY-MM-DD for a date alone (true); false
//                    when there is no DATE-OBS of the form YYYY-MM-DD
//                    [Thh:mm[:ss[.s...]]][Z], or DD/MM/YY (19YY) with
//                    TIME-OBS hh:mm:ss[.s...]
//
// FITS times are UTC unless the header says otherwise; the fields are
// checked for their form, not their ranges (the command checks those).
bool FitsInstantText(const FitsHeader& Header, std::string& Instant);

}  // namespace sunpole
