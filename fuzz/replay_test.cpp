// Replays every input the fuzzers ever stopped on (fuzz/regressions/<program>/) and the seed inputs
// (fuzz/corpus/<program>/) through the same checks the fuzz targets make, in the ordinary test build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "testing/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// One test parameter. Both strings serve as directory names under WAVCSV_FUZZ_DIR and as the two
// halves of the test's name, so they must keep to characters valid in both.
struct Folder {
  const char* program;
  const char* kind;  // "regressions" or "corpus"
};

// A folder that doesn't exist gives an empty list, just like an empty one, and the caller decides
// what that means. Subfolders aren't entered and dot files are left out. The sort is needed
// because directory_iterator promises no order.
std::vector<fs::path> inputs_in(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Folder's namespace;
// without it a failure would show the struct's raw bytes.
void PrintTo(const Folder& folder, std::ostream* os) { *os << "fuzz/" << folder.kind << "/" << folder.program; }

class FuzzInputs : public ::testing::TestWithParam<Folder> {};

TEST_P(FuzzInputs, PassEveryCheck) {
  const Folder& folder = GetParam();
  fs::path dir = fs::path(WAVCSV_FUZZ_DIR) / folder.kind / folder.program;
  std::vector<fs::path> files = inputs_in(dir);
  // The seeds must be there; a regression folder holds only what the fuzzers have found, often nothing.
  if (std::string(folder.kind) == "corpus") {
    EXPECT_FALSE(files.empty()) << "no seed inputs in " << dir;
  } else if (files.empty()) {
    GTEST_SKIP() << "no input kept in " << dir;
  }
  for (const fs::path& file : files) {
    std::string bytes = testing_support::read_file(file);
    // A view into `bytes`, which must outlive the check.
    std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::string program = folder.program;
    // The last branch takes any other name, so a new program needs its own branch here or its
    // inputs would go to the scanner check.
    std::string problem = program == "vastik"   ? wavcsv_fuzz::check_vastik(input)
                          : program == "dremlo" ? wavcsv_fuzz::check_dremlo(input)
                          : program == "header" ? wavcsv_fuzz::check_header_lines(input)
                                                : wavcsv_fuzz::check_scanner(input);
    // EXPECT, not ASSERT, so one failing input doesn't keep the later ones from running.
    EXPECT_EQ(problem, "") << file;
  }
}

// Folder{"vastik", "corpus"} becomes the suffix vastik_corpus; each pair must be distinct, as
// GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Folders, FuzzInputs,
                         ::testing::Values(Folder{"vastik", "regressions"}, Folder{"dremlo", "regressions"},
                                           Folder{"scanner", "regressions"}, Folder{"header", "regressions"},
                                           Folder{"vastik", "corpus"}, Folder{"dremlo", "corpus"},
                                           Folder{"scanner", "corpus"}, Folder{"header", "corpus"}),
                         [](const auto& p) { return std::string(p.param.program) + "_" + p.param.kind; });

}  // namespace
