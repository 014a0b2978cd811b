// The texts of the printable disc: the widths of the page's font, the box
// of each text that the layout keeps clear, the escaping of character data,
// and the checks of the form's texts and of the marks' labels.

#include "disc_internal.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/utf8_text.h"

using namespace sunpole;

namespace {

// The small letters' ascender and descender, em.
constexpr long double Ascender = 1556.0L / EmUnits;
constexpr long double Descender = 483.0L / EmUnits;
// Advance widths of the characters 32..126.
// clang-format off
constexpr int16_t RegularWidths[] = {
   651,  821,  942, 1716, 1303, 1946, 1597,  563,  799,  799, 1024, 1716,
   651,  739,  651,  690, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303,
  1303, 1303,  690,  690, 1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430,
  1577, 1294, 1178, 1587, 1540,  604,  604, 1343, 1141, 1767, 1532, 1612,
  1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403,  799,
   690,  799, 1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260,  721, 1300,
  1298,  569,  569, 1186,  569, 1995, 1298, 1253, 1300, 1300,  842, 1067,
   803, 1298, 1212, 1675, 1212, 1212, 1075, 1303,  690, 1303, 1716,
};
constexpr int16_t BoldWidths[] = {
   713,  934, 1067, 1716, 1425, 2052, 1786,  627,  936,  936, 1071, 1716,
   778,  850,  778,  748, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425,
  1425, 1425,  819,  819, 1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503,
  1700, 1399, 1399, 1681, 1714,  762,  762, 1587, 1305, 2038, 1714, 1741,
  1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485,  936,
   748,  936, 1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389,  891, 1466,
  1458,  702,  702, 1362,  702, 2134, 1458, 1407, 1466, 1466, 1010, 1219,
   979, 1458, 1335, 1892, 1321, 1335, 1192, 1458,  748, 1458, 1716,
};
// clang-format on
static_assert(std::size(RegularWidths) == 95 && std::size(BoldWidths) == 95);
constexpr long double DegreeSignWidth = 1024.0L;

// The filled text starts this far after its label, mm.
constexpr long double FormTextGap = 2.5L;

}  // namespace

void AppendEscaped(std::string& Out, const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C == '&') {
      Out += "&amp;";
    } else if (C == '<') {
      Out += "&lt;";
    } else if (C == '>') {
      Out += "&gt;";
    } else if (C == '"') {
      Out += "&quot;";
    } else if (C >= 32 && C < 127) {
      Out += static_cast<char>(C);
    } else if (C > 159) {
      Out += "&#" + std::to_string(C) + ";";
    } else {
      Out += '?';
    }
  }
}

namespace {

// The box of a text: horizontally from its anchor and width; vertically
// from the cap height (digits and capitals only) or the ascender down to
// the baseline or, for texts with small letters, the descender.
void SetBox(DiscText& T) {
  const long double Width = DiscTextWidth(T.Text, T.Size, T.Bold);
  T.Left = T.Anchor < 0 ? T.X : T.Anchor == 0 ? T.X - Width / 2.0L : T.X - Width;
  T.Right = T.Left + Width;
  // The degree sign stands within the capitals' height, as a digit does.
  bool Small = false;
  for (std::size_t I = 0; I < T.Text.size();) {
    const int32_t C = NextCodePoint(T.Text, I);
    if (!(C == ' ' || C == '+' || C == '-' || C == '.' || (C >= '0' && C <= '9') ||
          (C >= 'A' && C <= 'Z') || C == 0xB0)) {
      Small = true;
    }
  }
  T.Top = T.Y - (Small ? Ascender : CapHeight) * T.Size;
  T.Bottom = T.Y + (Small ? Descender * T.Size : 0.0L);
}

}  // namespace

DiscText MakeText(DiscTextRole Role, const std::string& Text, long double X, long double Y,
                  int32_t Anchor, long double Size, bool Bold) {
  DiscText T;
  T.Text = Text;
  T.X = X;
  T.Y = Y;
  T.Anchor = Anchor;
  T.Size = Size;
  T.Bold = Bold;
  T.Role = Role;
  T.Degrees = 0;
  SetBox(T);
  return T;
}

std::string NumberText(long double X) {
  std::string Text;
  WriteFixed(Text, X, 0, 3);
  while (Text.back() == '0') Text.pop_back();
  if (Text.back() == '.') Text.pop_back();
  return Text;
}

long double FormTextStart(const FormLine& F) {
  return F.From + DiscTextWidth(F.Label, NoteSize, false) + FormTextGap;
}

long double DiscTextWidth(const std::string& Text, long double Size, bool Bold) {
  long double Units = 0.0L;
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C >= 32 && C < 127) {
      Units += static_cast<long double>((Bold ? BoldWidths : RegularWidths)[C - 32]);
    } else if (C == 0xB0) {
      Units += DegreeSignWidth;
    } else if (C > 159) {
      Units += EmUnits;
    }
  }
  return Units / EmUnits * Size;
}

std::string DiscFormTextProblem(DiscField Field, const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C < 0) return "is not UTF-8";
    if (C < 32 || (C >= 127 && C <= 159)) return "holds a control character";
  }
  const FormLine& F = FormLines[static_cast<int32_t>(Field)];
  if (Field == DiscField::Method) {
    for (const char* Method : DiscMethods) {
      if (Text == Method) return "";
    }
    return "must be projection, visual or photograph";
  }
  const long double Room = F.To - FormEndGap - FormTextStart(F);
  if (Field == DiscField::Notes) {
    // The notes run on over the lines below their first, at the least as
    // many as every page has.
    std::vector<long double> Rooms = {Room};
    for (int32_t K = 1; K < FormLeastNoteLines; ++K) Rooms.push_back(NotesLineRoom());
    std::vector<std::string> Lines;
    if (WrapNotes(Text, Rooms, Lines)) return "";
    return "is longer than its lines on the form (2 lines of " +
           std::to_string(static_cast<int32_t>(std::trunc(NotesLineRoom()))) + " mm)";
  }
  if (DiscTextWidth(Text, ValuesSize, false) > Room) {
    return "is wider than its line on the form (" +
           std::to_string(static_cast<int32_t>(std::trunc(Room))) + " mm)";
  }
  return "";
}

std::string DiscMarkLabelProblem(const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C < 0) return "is not UTF-8";
    if (C < 32 || (C >= 127 && C <= 159)) return "holds a control character";
  }
  if (DiscTextWidth(Text, DiscMarkLabelSize, true) > DiscMarkLabelWidest) {
    return "is wider than " + NumberText(DiscMarkLabelWidest) + " mm on the page";
  }
  return "";
}
