// The zip reader and its path guard: any bytes as an archive, extracted into a fresh folder. Nothing may be
// written outside that folder, and a refused archive leaves the folder as empty as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "installer/ArchiveHeader.h"
#include "pf/zip/zip.h"

namespace fs = std::filesystem;

namespace {
struct Sandbox {
  fs::path root;
  Sandbox() {
    root = fs::temp_directory_path() / ("kvz-fuzz-zip-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "out");
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sandbox box;
  const fs::path archive = box.root / "in.zip";
  {
    std::ofstream f(archive, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const fs::path out = box.root / "out";
  pf::zip::ZipReader zip;
  if (zip.open(archive.string())) {
    std::vector<TArchiveMember> members;
    for (const auto& e : zip.entries()) {
      (void)SafeMemberName(e.name);
      members.push_back({e.name, e.size, e.compressedSize});
    }
    // Only what the loader would extract: within the limits it sets.
    TExtractLimits limits;
    limits.MaxTotalBytes = 64ull << 20;
    if (ExtractLimitProblem(members, limits).empty()) {
      bool ok = true;
      try {
        (void)zip.extractAll(out.string());
      } catch (const pf::zip::EZipError&) {
        ok = false;
      }
      if (!ok && fs::exists(out) && !fs::is_empty(out)) __builtin_trap();  // a failed extraction left files
    }
  }
  // Everything written stays below out/: the sandbox holds nothing else.
  for (const auto& e : fs::directory_iterator(box.root))
    if (e.path() != archive && e.path() != out) __builtin_trap();
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directories(out, ec);
  return 0;
}
