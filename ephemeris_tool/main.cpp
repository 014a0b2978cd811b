// Entry of sunpole-ephemeris: the options read with CLI11 and handed to
// RunTool as plain values.

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "sunpole/extended_precision.h"
#include "ephemeris_tool/tool.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

bool IsTerminal(int Fd) {
#ifdef _WIN32
  return _isatty(Fd) != 0;
#else
  return isatty(Fd) != 0;
#endif
}

double SteadySeconds() {
  const auto Now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(Now).count();
}

// CLI11's message on one line.
std::string OneLine(std::string Text) {
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
  for (char& C : Text)
    if (C == '\n' || C == '\r') C = ' ';
  return Text;
}

// Writes Text to standard output; the exit code 0, or 1 when that fails.
int WriteOut(const std::string& Text, const ByteSink& Error) {
  std::size_t Done = 0;
  const ByteSink Out = StandardOutput();
  while (Done < Text.size()) {
    int Err = 0;
    const std::ptrdiff_t N = Out.Write(Out.Context, Text.data() + Done, Text.size() - Done, Err);
    if (N < 0 && Err == EINTR) continue;
    if (N <= 0) {
      const std::string Line = std::string(ToolName) + ": cannot write to standard output: " +
                               std::strerror(N < 0 ? Err : EIO) + "\n";
      int Ignored = 0;
      Error.Write(Error.Context, Line.data(), Line.size(), Ignored);
      return 1;
    }
    Done += static_cast<std::size_t>(N);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  sunpole::UseFullExtendedPrecision();
#else
  // A closed output pipe must come back as a failed write (EPIPE), reported
  // with exit code 1, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  ToolRequest Request;
  bool Version = false;
  CLI::App App{"P, B0, L0 and the Carrington rotation of the Sun for instants in UT.",
               ToolName};
  App.add_option("instant", Request.Instants,
                 "YYYY-MM-DD[THH:MM[:SS[.fraction]]][Z] in UT, or - to read instants from "
                 "standard input");
  App.add_flag("--jd", Request.JulianDates, "read the instants as Julian Dates");
  App.add_option("--from", Request.From, "first instant of a range")->type_name("INSTANT");
  App.add_option("--to", Request.To, "last instant of a range (included when a step lands on it)")
      ->type_name("INSTANT");
  App.add_option("--step", Request.Step, "step of a range: 90s, 30m, 1h, 2.5d")->type_name("DURATION");
  App.add_option("--format", Request.Format, "tsv (default), csv or json")->type_name("FORMAT");
  App.add_option("--decimals", Request.Decimals, "decimals of P, B0 and L0, 0 to 12 (default 4)")
      ->type_name("N");
  App.add_flag("--disk", Request.Disk, "write the oriented disc of one instant as an SVG page");
  App.add_option("-o,--output", Request.Output, "file of the disc (default: standard output)")
      ->type_name("FILE");
  App.add_option("--diameter", Request.Diameter, "diameter of the disc, 50 to 190 mm (default 150)")
      ->type_name("MM");
  App.add_option("--grid", Request.Grid, "degrees between grid lines: 5, 10 (default), 15 or 30")
      ->type_name("DEG");
  App.add_flag("--mirror", Request.Mirror, "exchange east and west on the disc");
  App.add_flag("--version", Version, "print the version and exit");
  App.allow_extras();

  const ByteSink Error = StandardError();
  try {
    App.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return WriteOut(App.help(), Error);
  } catch (const CLI::ParseError& E) {
    // CLI11 names the option first ("--from: 1 required INSTANT missing").
    const std::string Text = OneLine(E.what());
    const std::size_t Colon = Text.find(": ");
    if (Colon == std::string::npos || Colon == 0) ReportError(Error, "usage", Text);
    else ReportError(Error, Text.substr(0, Colon), Text.substr(Colon + 2));
    return 2;
  }
  // What CLI11 leaves: unknown options, and "--" with the instants after it
  // (which may begin with a minus sign).
  const std::vector<std::string> Rest = App.remaining();
  for (std::size_t K = 0; K < Rest.size(); ++K) {
    if (Rest[K] == "--") {
      Request.Instants.insert(Request.Instants.end(), Rest.begin() + static_cast<std::ptrdiff_t>(K) + 1,
                              Rest.end());
      break;
    }
    const bool Option = Rest[K].size() > 1 && Rest[K][0] == '-';
    ReportError(Error, Rest[K], Option ? "unknown option (see --help)" : "unexpected argument");
    return 2;
  }
  if (Version) return WriteOut(std::string(ToolName) + " " SUNPOLE_VERSION "\n", Error);

#ifdef _WIN32
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
#endif
  ToolStreams Streams{StandardInput(), StandardOutput(), Error, IsTerminal(2), IsTerminal(1),
                      SteadySeconds};
  return RunTool(Request, Streams);
}
