// Placeholder of the disc page: an A4 page with the limb only.

#include "ephemeris_tool/disk.h"

#include "dialogue/number_text.h"

std::string DiskSvg(JulianDate JD, const std::string& InstantText, const DiskOptions& Options) {
  static_cast<void>(JD);
  std::string Page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
      "viewBox=\"0 0 210 297\">\n<title>";
  Page += InstantText;
  Page += "</title>\n<circle id=\"limb\" cx=\"105\" cy=\"148.5\" r=\"";
  WriteFixed(Page, static_cast<long double>(Options.Diameter) / 2.0L, 0, 3);
  Page += "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.3\"/>\n</svg>\n";
  return Page;
}
