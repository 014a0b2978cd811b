#pragma once
// The printable disc of the Sun for one instant, as an SVG page.

#include <cstdint>
#include <string>

#include "ephemeris/julian_date.h"

struct DiskOptions {
  double Diameter = 150.0;  // of the disc on the page, millimetres, 50..190
  int32_t Grid = 10;        // degrees between parallels and meridians: 5, 10, 15 or 30
  bool Mirror = false;      // east and west exchanged
};

// The whole SVG page for the instant JD; InstantText is the canonical
// instant for the caption.
std::string DiskSvg(JulianDate JD, const std::string& InstantText, const DiskOptions& Options);
