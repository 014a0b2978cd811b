// The options of sunpole-ephemeris: the table of every option with the
// modes it applies to, the text of --help, and the reading and checking of
// the arguments into a ToolRequest.

#include "tool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/number_text.h"
#include "measurement/locate.h"
#include "measurement/marks.h"
#include "tool_internal.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

// The modes an option applies to, as a bit set of ToolMode.
constexpr uint32_t Bit(ToolMode Mode) { return 1u << static_cast<uint32_t>(Mode); }
// The three modes that list P, B0 and L0 for instants; CheckSpotOptions uses this set to find a
// table, where --mirror and --orthographic also need --where.
constexpr uint32_t TableModes = Bit(ToolMode::List) | Bit(ToolMode::Input) | Bit(ToolMode::Range);
// Rotations and Passages take --from and --to but no --step, because Step's row names only Range.
constexpr uint32_t TimingModes = Bit(ToolMode::Rotations) | Bit(ToolMode::Passages);
// The modes that write rows of a table.
constexpr uint32_t RowModes = TableModes | Bit(ToolMode::Locate) | TimingModes;
// Adds Disk to the row modes, so --output applies wherever something is written. Help and Version
// are in no set, but ModeOf returns them before any mode check.
constexpr uint32_t WritingModes = RowModes | Bit(ToolMode::Disk);

// The order of the keys matters: Observer through Quality must stay together and follow
// DiscField's order, because ConvertValues and the --overlay check in ReadToolRequest compute a
// form field as Key - Observer.
enum class OptionKey {
  JulianDates, From, To, Step, Format, Decimals, NoHeader, Output,
  Disk, Diameter, Grid, Mirror, Meridians, Overlay, Mark, Marks,
  Observer, Site, Instrument, Seeing, Transparency, Start, End, Notes, Code, Method, Filter, Quality,
  Locate, Polar, Centre, North, Radius, Where, WhereCmd, Orthographic, Rotations, Cmp,
  Help, Version,
};

// Compares the width of the span Observer..Quality with DiscField::Quality, so adding or removing
// a key inside that span fails to compile unless DiscField changes too.
static_assert(static_cast<int32_t>(OptionKey::Quality) - static_cast<int32_t>(OptionKey::Observer) ==
              static_cast<int32_t>(DiscField::Quality));

struct OptionRow {
  OptionKey Key;
  const char* Long;       // "--name"
  const char* Short;      // "-x", or nullptr
  const char* ValueName;  // nullptr for a flag
  // A bit set built with Bit. It is 0 for --help and --version, which are refused nowhere because
  // ReadToolRequest returns before CheckModeOfOptions for those modes.
  uint32_t Modes;         // where it applies
  // A null Help makes HelpText ask LimitedHelp, which builds the line from the same named limits
  // the readers check, so the help text and the checks cannot disagree.
  const char* Help;       // the line of --help; nullptr: LimitedHelp
  // Only --mark sets this. A flag given twice is accepted whatever this says, because
  // ScanArguments refuses repeats of value options only.
  bool Repeatable = false;  // a value option that may be given again
};

// Every option, in the order of --help.  An option is added here, with a
// field of ToolRequest for its typed value and a case in ConvertValues
// (or, for a flag, in ReadToolRequest) that fills it.
// clang-format off
constexpr OptionRow Options[] = {
  // Tables.
  {OptionKey::JulianDates, "--jd",        nullptr, nullptr,    Bit(ToolMode::List) | Bit(ToolMode::Input) | Bit(ToolMode::Locate),
   "read the instants as Julian Dates"},
  {OptionKey::From,        "--from",      nullptr, "INSTANT",  Bit(ToolMode::Range) | TimingModes, "first instant of a range"},
  {OptionKey::To,          "--to",        nullptr, "INSTANT",  Bit(ToolMode::Range) | TimingModes,
   "last instant, included when a step lands on it"},
  {OptionKey::Step,        "--step",      nullptr, "DURATION", Bit(ToolMode::Range), "step of a range: 90s, 30m, 1h, 2.5d"},
  {OptionKey::Format,      "--format",    nullptr, "FORMAT",   RowModes, "tsv (default), csv or json"},
  {OptionKey::Decimals,    "--decimals",  nullptr, "N",        TableModes | Bit(ToolMode::Locate),
   nullptr},
  {OptionKey::NoHeader,    "--no-header", nullptr, nullptr,    RowModes, "leave out the header line of tsv and csv"},
  // Every mode that writes.
  {OptionKey::Output,      "--output",    "-o",    "FILE",     WritingModes,
   "write to FILE, replaced once complete"},
  // The disc.
  {OptionKey::Disk,        "--disk",      nullptr, "INSTANT",  Bit(ToolMode::Disk),
   "write the oriented disc of one instant as an SVG page"},
  {OptionKey::Diameter,    "--diameter",  nullptr, "MM",       Bit(ToolMode::Disk),
   nullptr},
  {OptionKey::Grid,        "--grid",      nullptr, "DEG",      Bit(ToolMode::Disk),
   nullptr},
  {OptionKey::Meridians,   "--meridians", nullptr, "KIND",     Bit(ToolMode::Disk),
   "central (default: E/W of it) or carrington meridians"},
  {OptionKey::Mirror,      "--mirror",    nullptr, nullptr,    Bit(ToolMode::Disk) | Bit(ToolMode::Locate) | TableModes,
   "east on the right (the disc, --locate, --where)"},
  {OptionKey::Overlay,     "--overlay",   nullptr, nullptr,    Bit(ToolMode::Disk),
   "the grid page for transparent film, without the form"},
  {OptionKey::Mark,        "--mark",      nullptr, "LAT,LON[,LABEL]", Bit(ToolMode::Disk),
   "a spot at LAT, Carrington LON (repeatable)", true},
  {OptionKey::Marks,       "--marks",     nullptr, "FILE",     Bit(ToolMode::Disk),
   "mark the spots of FILE (- for standard input)"},
  {OptionKey::Observer,    "--observer",  nullptr, "TEXT",     Bit(ToolMode::Disk), "observer's name on the form"},
  {OptionKey::Site,        "--site",      nullptr, "TEXT",     Bit(ToolMode::Disk), "observing site on the form"},
  {OptionKey::Instrument,  "--instrument", nullptr, "TEXT",    Bit(ToolMode::Disk), "instrument on the form"},
  {OptionKey::Seeing,      "--seeing",    nullptr, "TEXT",     Bit(ToolMode::Disk), "seeing on the form"},
  {OptionKey::Transparency, "--transparency", nullptr, "TEXT", Bit(ToolMode::Disk), "transparency on the form"},
  {OptionKey::Start,       "--start",     nullptr, "TEXT",     Bit(ToolMode::Disk), "start of the drawing (UT) on the form"},
  {OptionKey::End,         "--end",       nullptr, "TEXT",     Bit(ToolMode::Disk), "end of the drawing (UT) on the form"},
  {OptionKey::Notes,       "--notes",     nullptr, "TEXT",     Bit(ToolMode::Disk), "notes on the form, run on over two lines"},
  {OptionKey::Code,        "--code",      nullptr, "TEXT",     Bit(ToolMode::Disk), "observer code on the form"},
  {OptionKey::Method,      "--method",    nullptr, "METHOD",   Bit(ToolMode::Disk), "projection, visual or photograph: its box crossed"},
  {OptionKey::Filter,      "--filter",    nullptr, "TEXT",     Bit(ToolMode::Disk), "filter on the form"},
  {OptionKey::Quality,     "--quality",   nullptr, "TEXT",     Bit(ToolMode::Disk), "quality of the image on the form"},
  // Spot positions.
  {OptionKey::Locate,      "--locate",    nullptr, "FILE",     Bit(ToolMode::Locate),
   "reduce the measurements of FILE (- for standard input)"},
  {OptionKey::Polar,       "--polar",     nullptr, nullptr,    Bit(ToolMode::Locate),
   "measurements are a distance and a position angle"},
  {OptionKey::Centre,      "--centre",    nullptr, "CX,CY",    Bit(ToolMode::Locate),
   "image pixels, the disc's centre at column CX, row CY"},
  {OptionKey::North,       "--north",     nullptr, "ANGLE",    Bit(ToolMode::Locate),
   "image: north ANGLE degrees counterclockwise from up"},
  {OptionKey::Radius,      "--radius",    nullptr, "R",        Bit(ToolMode::Locate),
   "the disc's radius in the measurements' unit (default 1)"},
  {OptionKey::Where,       "--where",     nullptr, "LAT,LON",  TableModes,
   "the disc position of a Carrington place at the instants"},
  {OptionKey::WhereCmd,    "--where-cmd", nullptr, "LAT,CMD",  TableModes,
   "the same for a longitude from the central meridian"},
  {OptionKey::Orthographic, "--orthographic", nullptr, nullptr,
   Bit(ToolMode::Locate) | TableModes | Bit(ToolMode::Disk), "the observer at infinity instead of the Earth"},
  {OptionKey::Rotations,   "--rotations", nullptr, nullptr,    Bit(ToolMode::Rotations),
   "the start of each Carrington rotation, --from to --to"},
  {OptionKey::Cmp,         "--cmp",       nullptr, "LON",      Bit(ToolMode::Passages),
   "passages of longitude LON at the central meridian"},
  // Information.
  {OptionKey::Help,        "--help",      "-h",    nullptr,    0, "print this help and exit"},
  {OptionKey::Version,     "--version",   nullptr, nullptr,    0, "print the version and exit"},
};
// clang-format on
constexpr std::size_t OptionCount = sizeof Options / sizeof Options[0];

// An option as it stood on the command line.
struct GivenOption {
  // A default GivenOption stands for an absent option, so an untouched slot of
  // ScannedArguments::Given means "not typed".
  bool Given = false;
  std::string Spelling;  // "-o", "--output": as typed
  std::string Value;
  // Lets Typed rebuild the word with "=" or a space, so a message quotes the argument as it was
  // typed.
  bool Joined = false;   // typed as --name=value
  // Flat: ScanArguments moves each earlier occurrence in here with its own Earlier emptied. For
  // "--mark a --mark b --mark c", the slot holds c with Earlier = [a, b].
  std::vector<GivenOption> Earlier;  // a repeatable option: its values before
                                     // this one, in the order typed
};

// The option with its value as the user typed it: "--grid 20", "--grid=20".
std::string Typed(const GivenOption& G) {
  // A flag has no value and was not joined, so only its spelling is given back. "--grid=20" comes
  // back as "--grid=20", and "--grid" followed by "20" as "--grid 20".
  if (G.Value.empty() && !G.Joined) return G.Spelling;
  return G.Spelling + (G.Joined ? "=" : " ") + G.Value;
}

// Exact match on the long or short spelling; abbreviations such as "--out" are not accepted. The
// pointer returned points into Options, so subtracting Options gives the row's index.
const OptionRow* FindOption(const std::string& Name) {
  for (const OptionRow& O : Options)
    if (Name == O.Long || (O.Short != nullptr && Name == O.Short)) return &O;
  return nullptr;
}

// An argument that begins with a minus sign and a digit is an instant (a
// negative year or Julian Date): no option begins so.
bool IsOptionWord(const std::string& Word) {
  // "-" alone (size 1) and words such as "-4712-01-01" or "-2451545" are therefore positional.
  // "--" is dealt with in ScanArguments before this test.
  return Word.size() > 1 && Word[0] == '-' && !(Word[1] >= '0' && Word[1] <= '9');
}

// The options not allowed in Mode, refused in the order typed.
int CheckModeOfOptions(const GivenOption (&Given)[OptionCount], const std::vector<std::size_t>& Order,
                       ToolMode Mode, const ToolStreams& Streams) {
  // Order is the typed order, so of several misplaced options the first one typed is the one
  // reported, and only that one.
  for (const std::size_t K : Order) {
    const OptionRow& O = Options[K];
    if ((O.Modes & Bit(Mode)) != 0) continue;
    const std::string& Name = Given[K].Spelling;
    // An option tied to one mode gets a message naming that mode; for example, --grid in a list
    // gives "is only for --disk".
    if (O.Modes == Bit(ToolMode::Disk)) return Usage(Streams, Name, "is only for --disk");
    if (O.Modes == Bit(ToolMode::Locate)) return Usage(Streams, Name, "is only for --locate");
    if (Mode == ToolMode::Disk) {
      if (O.Key == OptionKey::From || O.Key == OptionKey::To || O.Key == OptionKey::Step)
        return Usage(Streams, "--disk", "takes one instant, not --from, --to or --step");
      return Usage(Streams, Name, "does not apply to --disk");
    }
    if (Mode == ToolMode::Locate) return Usage(Streams, Name, "does not apply to --locate");
    if (Mode == ToolMode::Rotations) return Usage(Streams, Name, "does not apply to --rotations");
    if (Mode == ToolMode::Passages) return Usage(Streams, Name, "does not apply to --cmp");
    // Only Range can reach this: --jd applies to List and Input, and every other mode has returned
    // above.
    if (O.Key == OptionKey::JulianDates)
      return Usage(Streams, Name, "is not for ranges: --from and --to are calendar instants");
    return Usage(Streams, Name, "does not apply here (see --help)");
  }
  return ExitSuccess;
}

// The modes chosen by an option of their own: at most one of them.
int CheckOneMode(const GivenOption (&Given)[OptionCount], const std::vector<std::size_t>& Order,
                 const ToolStreams& Streams) {
  // The first own-mode option seen; only a later one is named in the message, together with this
  // one's spelling.
  const GivenOption* First = nullptr;
  for (const std::size_t K : Order) {
    const OptionKey Key = Options[K].Key;
    // --where and --where-cmd count as modes here although ModeOf gives them no ToolMode of their
    // own. So "--where" with "--disk", or with "--where-cmd", is refused here.
    const bool OwnMode = Key == OptionKey::Disk || Key == OptionKey::Locate ||
                         Key == OptionKey::Rotations || Key == OptionKey::Cmp ||
                         Key == OptionKey::Where || Key == OptionKey::WhereCmd;
    if (!OwnMode) continue;
    if (First != nullptr)
      return Usage(Streams, Given[K].Spelling, "cannot be combined with " + First->Spelling);
    First = &Given[K];
  }
  return ExitSuccess;
}

// A whole number FewestDecimals..MostDecimals for --decimals.
bool ParseDecimals(const std::string& Text, int32_t& Decimals) {
  // At most two digits, so the sum below cannot overflow; signs, spaces and decimal points are
  // refused. "07" reads as 7.
  if (Text.empty() || Text.size() > 2) return false;
  int32_t Value = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return false;
    Value = Value * 10 + (C - '0');
  }
  if (Value < FewestDecimals || Value > MostDecimals) return false;
  Decimals = Value;
  return true;
}

// The numbers of the limits as the help writes them.
std::string Whole(double Value) { return std::to_string(static_cast<int64_t>(Value)); }

std::string DecimalsLimits() {
  return std::to_string(FewestDecimals) + " to " + std::to_string(MostDecimals);
}

// The help of the options whose limits are named constants; nullptr for
// the others.
std::string LimitedHelp(OptionKey Key) {
  // Covers the three rows whose Help is nullptr. Any other key gets an empty string, so a new row
  // with a null Help would print a bare option name.
  switch (Key) {
    case OptionKey::Decimals:
      // The default is taken from a value-initialised TableOptions, so the help follows any change
      // to the struct's default.
      return "decimals of P, B0 and L0, " + DecimalsLimits() + " (default " +
             std::to_string(TableOptions{}.Decimals) + ")";
    case OptionKey::Diameter:
      return "diameter of the disc, " + DiscDiameterLimits() + " mm (default " + Whole(DiscOptions{}.Diameter) +
             ")";
    case OptionKey::Grid: return "grid spacing, degrees: " + DiscGridList(true) + "; 0 none";
    default: return std::string();
  }
}

// "now" uses the injected clock (nanoseconds since the Unix epoch); with a null clock it reports a
// problem instead of calling it. Any other text goes through ParseInstant. No Julian Date is
// accepted here, which matches the --jd message that range limits are calendar instants.
bool ReadCalendarInstant(const std::string& Text, const ToolStreams& Streams, Instant& Result,
                         std::string& Problem) {
  if (Text == "now") {
    if (Streams.SystemTime == nullptr) {
      Problem = "the system clock cannot be read";
      return false;
    }
    Result = InstantOfUnixNanoseconds(Streams.SystemTime());
    return true;
  }
  return ParseInstant(Text, Result, Problem);
}

// The values of the options given, each into its field of Request.
int ConvertValues(const GivenOption (&Given)[OptionCount], const ToolStreams& Streams,
                  ToolRequest& Request) {
  std::string Problem;
  // Walks the table in Options order, not in typed order, so when two values are bad the one that
  // comes earlier in Options is reported. Each case fills only its own field of Request.
  for (std::size_t K = 0; K < OptionCount; ++K) {
    const GivenOption& G = Given[K];
    if (!G.Given) continue;
    switch (Options[K].Key) {
      case OptionKey::Format:
        if (!ReadTableFormat(G.Value, Request.Table.Format, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Decimals:
        if (!ParseDecimals(G.Value, Request.Table.Decimals))
          return Usage(Streams, Typed(G), "must be a whole number from " + DecimalsLimits());
        break;
      case OptionKey::Output:
        // "-" means standard output and is kept as an empty name. The spelling ("-o" or
        // "--output") is kept so that later messages name the option as typed.
        Request.OutputFile = G.Value == "-" ? std::string() : G.Value;
        Request.OutputOption = G.Spelling;
        break;
      case OptionKey::Diameter:
        if (!ReadDiscDiameter(G.Value, Request.Disk.Diameter, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Grid:
        if (!ReadDiscGrid(G.Value, Request.Disk.Grid, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Meridians:
        if (!ReadDiscMeridians(G.Value, Request.Disk.Meridians, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Observer: case OptionKey::Site: case OptionKey::Instrument:
      case OptionKey::Seeing: case OptionKey::Transparency: case OptionKey::Start:
      case OptionKey::End: case OptionKey::Notes: case OptionKey::Code: case OptionKey::Method:
      case OptionKey::Filter: case OptionKey::Quality: {
        // The form's fields follow DiscField's order from Observer on.
        const int32_t Field =
            static_cast<int32_t>(Options[K].Key) - static_cast<int32_t>(OptionKey::Observer);
        // An empty problem means the text is accepted. Unlike the other cases, the message names
        // only the long option, not its value.
        Problem = DiscFormTextProblem(static_cast<DiscField>(Field), G.Value);
        if (!Problem.empty()) return Usage(Streams, Options[K].Long, Problem);
        Request.Disk.Form[Field] = G.Value;
        break;
      }
      // G is the last --mark typed, and its Earlier holds the ones before it, so All lists every
      // --mark in typed order.
      case OptionKey::Mark: {
        // Every --mark in the order typed, before the marks of --marks.
        std::vector<const GivenOption*> All;
        for (const GivenOption& E : G.Earlier) All.push_back(&E);
        All.push_back(&G);
        std::vector<DiscMark> Marks;
        for (const GivenOption* E : All) {
          DiscMark Mark;
          if (!ParseMarkOption(E->Value, DiscMarkLabelProblem, Mark, Problem)) return Usage(Streams, Typed(*E), Problem);
          Marks.push_back(Mark);
        }
        // Inserted at the front, so these marks stand ahead of any marks already in the list.
        Request.Disk.Marks.insert(Request.Disk.Marks.begin(), Marks.begin(), Marks.end());
        break;
      }
      case OptionKey::Marks:
        // Only the name is kept; no file is opened while the arguments are being read.
        Request.MarksFile = G.Value;
        break;
      case OptionKey::Disk:
        // --disk draws exactly one instant, so the standard-input word that the other modes accept
        // is refused here.
        if (G.Value == "-") return Usage(Streams, "--disk", "needs exactly one instant (not -)");
        // Passes false where the list passes Request.JulianDates; --jd has no Disk bit, so it
        // cannot be given here. On failure the message names the value alone.
        if (!ReadInstantText(G.Value, false, Streams.SystemTime, Request.DiskInstant, Problem))
          return Usage(Streams, G.Value, Problem);
        break;
      case OptionKey::From:
        if (!ReadCalendarInstant(G.Value, Streams, Request.From, Problem))
          return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::To:
        if (!ReadCalendarInstant(G.Value, Streams, Request.To, Problem))
          return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Step:
        if (!ParseDuration(G.Value, Request.Step, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Locate:
        Request.LocateFile = G.Value;
        break;
      case OptionKey::Centre:
        // --centre both stores the centre and switches the frame to the image form;
        // CheckInstantArguments then insists on --radius.
        if (!ParseDecimalPair(G.Value, Request.Frame.CentreX, Request.Frame.CentreY, Problem))
          return Usage(Streams, Typed(G), Problem);
        Request.Frame.Form = MeasurementForm::Image;
        break;
      case OptionKey::North:
        if (!ParseDecimal(G.Value, Request.Frame.North, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Radius:
        if (!ParseDecimal(G.Value, Request.Frame.Radius, Problem)) return Usage(Streams, Typed(G), Problem);
        // Written as a negation so that a NaN, if ParseDecimal lets one through, is refused along
        // with zero and negative values.
        if (!(Request.Frame.Radius > 0.0L)) return Usage(Streams, Typed(G), "must be greater than 0");
        break;
      case OptionKey::Where:
      case OptionKey::WhereCmd: {
        long double Latitude = 0.0L, Longitude = 0.0L;
        if (!ParseDecimalPair(G.Value, Latitude, Longitude, Problem))
          return Usage(Streams, Typed(G), Problem);
        // Negated for the same reason: a NaN latitude fails. The bounds are inclusive, so the
        // poles are allowed.
        if (!(Latitude >= -90.0L && Latitude <= 90.0L))
          return Usage(Streams, Typed(G), "the latitude must lie between -90 and 90 degrees");
        if (!ReadLongitude(Longitude, Request.WhereLongitude, Problem))
          return Usage(Streams, Typed(G), Problem);
        Request.Where = true;
        // Both options fill the same fields; this flag alone records whether the longitude is
        // Carrington or counted from the central meridian.
        Request.WhereCentralMeridian = Options[K].Key == OptionKey::WhereCmd;
        // Narrowed to double only after the range check, which was done in long double.
        Request.WhereLatitude = static_cast<double>(Latitude);
        break;
      }
      case OptionKey::Cmp: {
        long double Longitude = 0.0L;
        if (!ParseDecimal(G.Value, Longitude, Problem)) return Usage(Streams, Typed(G), Problem);
        if (!ReadLongitude(Longitude, Request.PassageLongitude, Problem))
          return Usage(Streams, Typed(G), Problem);
        break;
      }
      default:
        break;
    }
  }
  return ExitSuccess;
}

// Every OptionKey has a row in Options, so the fallback 0 is not reached; if it were, it would
// point at --jd's row.
std::size_t IndexOf(OptionKey Key) {
  for (std::size_t K = 0; K < OptionCount; ++K)
    if (Options[K].Key == Key) return K;
  return 0;
}

// The arguments sorted into options (with their values as typed) and
// instants.
struct ScannedArguments {
  // One slot for each row of Options, holding the last occurrence typed.
  GivenOption Given[OptionCount];
  // Each index appears once, at its first occurrence, even when the option is repeated.
  std::vector<std::size_t> Order;  // indices of the options given, as typed
  std::vector<std::string> Positional;
  bool Help = false, Version = false;
};

const GivenOption& GivenOf(const ScannedArguments& A, OptionKey Key) { return A.Given[IndexOf(Key)]; }

// Reads "--name value", "--name=value", "-o value", flags and instants;
// refuses what cannot be an option.
int ScanArguments(const std::vector<std::string>& Arguments, const ToolStreams& Streams,
                  ScannedArguments& A) {
  for (std::size_t K = 0; K < Arguments.size(); ++K) {
    const std::string& Word = Arguments[K];
    // "--" ends the options: every later word is positional, even one that looks like an option.
    if (Word == "--") {
      A.Positional.insert(A.Positional.end(), Arguments.begin() + static_cast<std::ptrdiff_t>(K) + 1,
                          Arguments.end());
      break;
    }
    if (!IsOptionWord(Word)) {
      A.Positional.push_back(Word);
      continue;
    }
    // Only words that begin with "--" are split at "=". "-o=x" is therefore looked up whole and
    // refused as unknown. "--grid=20" splits into the name "--grid" and the value "20".
    const std::size_t Equals = Word.compare(0, 2, "--") == 0 ? Word.find('=') : std::string::npos;
    const std::string Name = Word.substr(0, Equals);
    const OptionRow* Row = FindOption(Name);
    if (Row == nullptr) return Usage(Streams, Word, "unknown option (see --help)");
    const std::size_t Index = static_cast<std::size_t>(Row - Options);
    GivenOption G;
    G.Given = true;
    G.Spelling = Name;
    if (Row->ValueName == nullptr) {
      // A flag refuses "=value". A flag typed twice passes the repeat test below, because that
      // test is only for options with a value.
      if (Equals != std::string::npos) return Usage(Streams, Name, "takes no value");
      A.Help = A.Help || Row->Key == OptionKey::Help;
      A.Version = A.Version || Row->Key == OptionKey::Version;
    } else if (Equals != std::string::npos) {
      G.Value = Word.substr(Equals + 1);
      G.Joined = true;
    } else if (K + 1 < Arguments.size() && Arguments[K + 1].compare(0, 2, "--") != 0) {
      G.Value = Arguments[++K];
    } else {
      if (Row->Key == OptionKey::Disk) return Usage(Streams, Name, "needs exactly one instant");
      return Usage(Streams, Name, std::string("needs a value: ") + Row->ValueName);
    }
    // Refuses both "--grid=" and an empty separate argument, so no later reader ever sees an empty
    // value.
    if (Row->ValueName != nullptr && G.Value.empty()) return Usage(Streams, Name, "the value is empty");
    // A repeated option with a value is refused unless its row is Repeatable.
    if (A.Given[Index].Given && Row->ValueName != nullptr && !Row->Repeatable)
      return Usage(Streams, Name, "is given more than once");
    // Order is recorded only at the first occurrence, so a repeat keeps the first position.
    if (!A.Given[Index].Given) A.Order.push_back(Index);
    // The chain stays flat: the slot's earlier list moves into G, and the slot itself, now with an
    // empty Earlier, is appended after it.
    if (A.Given[Index].Given) {
      G.Earlier = std::move(A.Given[Index].Earlier);
      A.Given[Index].Earlier.clear();
      G.Earlier.push_back(A.Given[Index]);
    }
    A.Given[Index] = G;
  }
  return ExitSuccess;
}

// Help wins over Version, which wins over the own-mode options. Otherwise a range option gives
// Range, "-" as the first instant gives Input, and anything else gives List, even with no
// instants; CheckInstantArguments then refuses the empty list.
ToolMode ModeOf(const ScannedArguments& A) {
  if (A.Help) return ToolMode::Help;
  if (A.Version) return ToolMode::Version;
  if (GivenOf(A, OptionKey::Disk).Given) return ToolMode::Disk;
  if (GivenOf(A, OptionKey::Locate).Given) return ToolMode::Locate;
  if (GivenOf(A, OptionKey::Rotations).Given) return ToolMode::Rotations;
  if (GivenOf(A, OptionKey::Cmp).Given) return ToolMode::Passages;
  if (GivenOf(A, OptionKey::From).Given || GivenOf(A, OptionKey::To).Given || GivenOf(A, OptionKey::Step).Given)
    return ToolMode::Range;
  // Only the first positional word is looked at here; a "-" that stands among other instants is
  // refused later in CheckInstantArguments.
  if (!A.Positional.empty() && A.Positional[0] == "-") return ToolMode::Input;
  return ToolMode::List;
}

// The instant arguments and the parts of a range that the mode needs.
int CheckInstantArguments(const ScannedArguments& A, ToolMode Mode, const ToolStreams& Streams) {
  const std::vector<std::string>& P = A.Positional;
  switch (Mode) {
    // The instant of --disk is its option value, so any positional word is refused, with a
    // separate message when one of them is "-".
    case ToolMode::Disk:
      if (!P.empty()) {
        const bool Dash = std::find(P.begin(), P.end(), "-") != P.end();
        return Usage(Streams, "--disk", Dash ? "needs exactly one instant (not -)" : "needs exactly one instant");
      }
      break;
    case ToolMode::Range:
      if (!P.empty()) return Usage(Streams, P[0], "instants cannot be given with --from, --to and --step");
      // All three parts are required; the first one missing, in the order From, To, Step, is the
      // one named.
      for (const OptionKey Key : {OptionKey::From, OptionKey::To, OptionKey::Step})
        if (!GivenOf(A, Key).Given)
          return Usage(Streams, Options[IndexOf(Key)].Long, "missing: a range needs --from, --to and --step");
      break;
    case ToolMode::Locate: {
      if (!P.empty()) return Usage(Streams, P[0], "--locate reads its measurements from its FILE, not arguments");
      const auto Has = [&A](OptionKey Key) { return GivenOf(A, Key).Given; };
      // The polar form and the image form (--centre) exclude each other, and --north and --radius
      // belong to the image form.
      if (Has(OptionKey::Polar) && Has(OptionKey::Centre))
        return Usage(Streams, "--polar", "cannot be combined with --centre (the image form)");
      if (Has(OptionKey::Polar) && Has(OptionKey::Mirror))
        return Usage(Streams, "--mirror", "does not apply to --polar: the position angle is the sky's own");
      if (Has(OptionKey::North) && !Has(OptionKey::Centre))
        return Usage(Streams, "--north", "needs --centre, the image form");
      if (Has(OptionKey::Centre) && !Has(OptionKey::Radius))
        return Usage(Streams, "--centre", "needs --radius, the disc's radius in pixels");
      break;
    }
    case ToolMode::Rotations:
    case ToolMode::Passages: {
      const char* const Name = Mode == ToolMode::Rotations ? "--rotations" : "--cmp";
      if (!P.empty()) return Usage(Streams, P[0], std::string("instants cannot be given with ") + Name);
      // Both limits are needed; --step has no bit for these modes, so CheckModeOfOptions has
      // already refused it.
      for (const OptionKey Key : {OptionKey::From, OptionKey::To})
        if (!GivenOf(A, Key).Given) return Usage(Streams, Name, "needs a range: --from and --to");
      break;
    }
    case ToolMode::Input:
    case ToolMode::List:
      if (P.empty())
        return Usage(Streams, "no instant",
                     "give instants, - for standard input, or --from, --to and --step (see --help)");
      // In Input mode P[0] is "-", so any further word is refused here.
      if (P.size() > 1 && std::find(P.begin(), P.end(), "-") != P.end())
        return Usage(Streams, "-", "reads the instants from standard input and takes no other instant");
      break;
    default:
      break;
  }
  return ExitSuccess;
}

// The flags of the spot modes into Request, and --mirror and
// --orthographic refused for a table without --where.
int CheckSpotOptions(const ScannedArguments& A, ToolRequest& Request, const ToolStreams& Streams) {
  // Runs after ReadToolRequest has set Disk.Mirror, so the one --mirror flag reaches the disc, the
  // measurement frame and --where alike.
  Request.Frame.Mirror = Request.Disk.Mirror;
  Request.WhereMirror = Request.Disk.Mirror;
  Request.Orthographic = GivenOf(A, OptionKey::Orthographic).Given;
  // --orthographic also switches the projection of the disc.
  if (Request.Orthographic) Request.Disk.Projection = DiscProjection::Orthographic;
  if (GivenOf(A, OptionKey::Polar).Given) Request.Frame.Form = MeasurementForm::Polar;
  const bool Table = (Bit(Request.Mode) & TableModes) != 0;
  const bool Where = GivenOf(A, OptionKey::Where).Given || GivenOf(A, OptionKey::WhereCmd).Given;
  // Only table modes can still be holding these flags at this point: Rotations and Passages were
  // refused by CheckModeOfOptions, and Disk and Locate allow them.
  if (Table && !Where && Request.Disk.Mirror)
    return Usage(Streams, GivenOf(A, OptionKey::Mirror).Spelling, "is only for --disk, --locate and --where");
  if (Table && !Where && Request.Orthographic)
    return Usage(Streams, GivenOf(A, OptionKey::Orthographic).Spelling, "is only for --disk, --locate and --where");
  return ExitSuccess;
}


}  // namespace

std::string HelpText() {
  std::string Text =
      "P, B0, L0 and the Carrington rotation of the Sun for instants in UT.\n"
      "Usage: sunpole-ephemeris [OPTIONS] INSTANT...\n"
      "       sunpole-ephemeris [OPTIONS] -\n"
      "       sunpole-ephemeris [OPTIONS] --from INSTANT --to INSTANT --step DURATION\n"
      "       sunpole-ephemeris --disk INSTANT [-o FILE] [DISC OPTIONS]\n"
      "       sunpole-ephemeris --locate FILE|- [SPOT OPTIONS]\n"
      "       sunpole-ephemeris --rotations|--cmp LON --from INSTANT --to INSTANT\n"
      "\n"
      "INSTANT: YYYY-MM-DD[THH:MM[:SS[.fraction]]] in UT, with Z or an offset such as\n"
      "+05:30 converted to UT, or now; - reads the instants from standard input.\n"
      "\n"
      "Options:\n";
  // The headings are written before the Disk, Locate and Help rows, so moving those rows in
  // Options moves the block boundaries with them.
  for (const OptionRow& O : Options) {
    // Each block of the table under its heading.
    if (O.Key == OptionKey::Disk) Text += "\nThe disc:\n";
    if (O.Key == OptionKey::Locate) Text += "\nSpot positions:\n";
    if (O.Key == OptionKey::Help) Text += "\n";
    std::string Left = "  ";
    if (O.Short != nullptr) Left += std::string(O.Short) + ", ";
    else Left += "    ";
    Left += O.Long;
    if (O.ValueName != nullptr) Left += std::string(" ") + O.ValueName;
    // Pads the left column to 24 characters. "--from INSTANT" without a short name makes 2 + 4 + 6
    // + 8 = 20 characters, so 4 spaces are added; a longer left part gets two spaces instead.
    if (Left.size() < 24) Left.append(24 - Left.size(), ' ');
    else Left += "  ";
    Text += Left + (O.Help != nullptr ? std::string(O.Help) : LimitedHelp(O.Key)) + "\n";
  }
  return Text;
}

// Callers go on only when the result is zero (the pattern "if (const int Code = ...)"), so
// ExitSuccess has to be zero and ExitUsage nonzero.
int Usage(const ToolStreams& Streams, const std::string& Argument, const std::string& Problem) {
  ReportError(Streams.Error, ToolName, Argument, Problem);
  return ExitUsage;
}

int ReadToolRequest(const std::vector<std::string>& Arguments, const ToolStreams& Streams,
                    ToolRequest& Request) {
  // Reset first, so nothing from an earlier request survives a failed or partial read.
  Request = ToolRequest{};
  ScannedArguments A;
  if (const int Code = ScanArguments(Arguments, Streams, A)) return Code;
  Request.Mode = ModeOf(A);
  // --help and --version skip every other check; only unknown options and malformed words, refused
  // while scanning, still stop them.
  if (Request.Mode == ToolMode::Help || Request.Mode == ToolMode::Version) return ExitSuccess;
  // Run before the mode check, so "--disk X --locate F" is reported as a combination rather than
  // as an option that does not apply.
  if (const int Code = CheckOneMode(A.Given, A.Order, Streams)) return Code;
  if (const int Code = CheckModeOfOptions(A.Given, A.Order, Request.Mode, Streams)) return Code;

  Request.JulianDates = GivenOf(A, OptionKey::JulianDates).Given;
  Request.Header = !GivenOf(A, OptionKey::NoHeader).Given;
  Request.Disk.Mirror = GivenOf(A, OptionKey::Mirror).Given;
  Request.Disk.Overlay = GivenOf(A, OptionKey::Overlay).Given;
  // The overlay has no form to fill.
  if (Request.Disk.Overlay) {
    for (std::size_t K = 0; K < OptionCount; ++K) {
      const int32_t Key = static_cast<int32_t>(Options[K].Key);
      if (A.Given[K].Given && Key >= static_cast<int32_t>(OptionKey::Observer) &&
          Key <= static_cast<int32_t>(OptionKey::Quality)) {
        return Usage(Streams, A.Given[K].Spelling, "does not apply to --overlay");
      }
    }
  }
  // Needs Disk.Mirror, which is set above, and Request.Mode, which is set at the start.
  if (const int Code = CheckSpotOptions(A, Request, Streams)) return Code;
  // The values before the instant arguments, so that a value that is not
  // one of its option ("--decimals 2026-12-17") is named as such.
  if (const int Code = ConvertValues(A.Given, Streams, Request)) return Code;
  if (const int Code = CheckInstantArguments(A, Request.Mode, Streams)) return Code;
  const bool Timing = Request.Mode == ToolMode::Rotations || Request.Mode == ToolMode::Passages;
  // A range is refused only when --to is strictly before --from; equal instants are allowed.
  if ((Request.Mode == ToolMode::Range || Timing) && NanosecondsOf(Request.To) < NanosecondsOf(Request.From))
    return Usage(Streams, Typed(GivenOf(A, OptionKey::To)), "before " + Typed(GivenOf(A, OptionKey::From)));
  if (Timing) {
    Request.TimingFrom = JulianDateOfInstant(Request.From);
    Request.TimingTo = JulianDateOfInstant(Request.To);
    // One rotation start and one passage a rotation.
    const long double Rows = std::floor(CarringtonRotation(Request.TimingTo)) -
                             std::floor(CarringtonRotation(Request.TimingFrom)) + 1.0L;
    if (!(Rows <= static_cast<long double>(MostTimingRows)))
      return Usage(Streams, Typed(GivenOf(A, OptionKey::To)),
                   "the range would list more than " + std::to_string(MostTimingRows) + " rows");
  }
  // Only List parses positional instants here. Input's "-" is not parsed here, and Range, Disk and
  // the other modes take no positional instants.
  if (Request.Mode == ToolMode::List) {
    std::string Problem;
    for (const std::string& Text : A.Positional) {
      ReadInstantValue Value;
      if (!ReadInstantText(Text, Request.JulianDates, Streams.SystemTime, Value, Problem))
        return Usage(Streams, Text, Problem);
      Request.Instants.push_back(Value);
    }
  }
  return ExitSuccess;
}
