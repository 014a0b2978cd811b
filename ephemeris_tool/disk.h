#pragma once
// The printable oriented solar disc: an A4 page in SVG with the visible
// hemisphere of the Sun and its heliographic grid for one instant, drawn as
// seen in the sky.

#include <cstdint>
#include <string>

#include "sunpole/julian_date.h"

// How the disc is drawn; the caller has checked the values.
struct DiskOptions {
  double Diameter = 150.0;  // disc diameter on the page printed at 100 %, mm, 50..190
  int32_t Grid = 10;        // spacing of the parallels and meridians, degrees: 5, 10, 15 or 30
  bool Mirror = false;      // east and west exchanged (east right), for projection
                            // screens and star diagonals
};

// The whole SVG page of the oriented disc for one instant.
//
// Given:    JD           extended  Julian Date (UT) of the instant
//           InstantText  the instant as the caption names it, such as
//                        "2019-02-03T10:30:00Z"; XML-escaped on the page
//           Options      DiskOptions  diameter, grid spacing, mirror image
// Returned:              the SVG document, ASCII, LF line ends; the same
//                        arguments give the same bytes
//
// The page is A4 portrait, width 210 mm, height 297 mm, with a viewBox in
// millimetres, so that printed at 100 % the disc is Diameter millimetres
// across.  Celestial north is up and east left (east right with Mirror);
// the letters N, E, S and W stand outside the limb.  The visible hemisphere
// is an orthographic projection of the Sun tilted by B0 and turned by P
// (counted from north towards east), P, B0 and L0 from SolarOrientationAt.
// Parallels and meridians every Grid degrees are drawn as polylines of
// their visible arcs only, each ending exactly on the limb where it passes
// behind it.  The meridians are spaced from the central meridian and
// labelled with their Carrington longitude L0 + offset (one decimal) below
// the equator, or outside the limb where that is too crowded; the
// parallels are labelled along the central meridian with their latitude.
// A label that has no room is left out.  The rotation axis runs through
// the disc and a little beyond the limb, and its ends at the poles are
// marked and labelled N and S (a hidden pole hollow and dashed).  A caption
// gives the instant, P, B0, L0, the Carrington rotation number and the
// model's accuracy.
//
// Fixed hooks, all in page coordinates (mm), with no transform anywhere:
// the limb <circle id="limb" cx cy r>, the north end of the axis
// <circle id="north-pole" cx cy> at position angle P and distance
// R cos B0 from the disc centre, the south end id="south-pole"; the
// parallels <path id="parallel-n30">, "parallel-s30" and "equator", the
// meridians <path id="meridian-w30"> (30 degrees west of the central
// meridian, towards the limb that the Sun's rotation carries features to),
// "meridian-e30", "meridian-180" and "central-meridian".  A path runs in
// the order of increasing latitude (meridians) or of increasing offset
// west (parallels); a whole visible parallel is closed.
std::string DiskSvg(sunpole::JulianDate JD, const std::string& InstantText, const DiskOptions& Options);
