// Replays fuzz inputs through a harness without libFuzzer: the empty input
// first (as libFuzzer does), then every file named on the command line and
// every regular file in the directories named there, in name order.  A
// failed check aborts inside the harness; a missing path, an unreadable
// file or no input at all is an error (exit code 1), so that a lost corpus
// does not pass unseen.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size);

namespace {

bool Replay(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) {
    std::fprintf(stderr, "cannot read %s\n", File.c_str());
    return false;
  }
  const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)),
                                std::istreambuf_iterator<char>());
  // A copy of exactly the file's size, so that a read past its end is seen
  // by the address sanitizer where one is in use.
  std::vector<uint8_t> Input(Bytes.begin(), Bytes.end());
  static const uint8_t Nothing = 0;
  LLVMFuzzerTestOneInput(Input.empty() ? &Nothing : Input.data(), Input.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s corpus-directory-or-file...\n", argv[0]);
    return 1;
  }
  static const uint8_t Nothing = 0;
  LLVMFuzzerTestOneInput(&Nothing, 0);
  std::size_t Count = 0;
  for (int I = 1; I < argc; ++I) {
    const std::filesystem::path Path(argv[I]);
    std::error_code Error;
    if (std::filesystem::is_directory(Path, Error)) {
      std::vector<std::filesystem::path> Files;
      for (const auto& Entry : std::filesystem::directory_iterator(Path)) {
        if (Entry.is_regular_file()) Files.push_back(Entry.path());
      }
      std::sort(Files.begin(), Files.end());
      for (const auto& File : Files) {
        if (!Replay(File)) return 1;
        ++Count;
      }
    } else if (std::filesystem::is_regular_file(Path, Error)) {
      if (!Replay(Path)) return 1;
      ++Count;
    } else {
      std::fprintf(stderr, "no such file or directory: %s\n", argv[I]);
      return 1;
    }
  }
  if (Count == 0) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  std::printf("%zu inputs replayed\n", Count);
  return 0;
}
