#pragma once
// The structure archive's header member (___Info___.dat) and the checks on the archive's members made before
// anything is written: pure routines, without server or window, shared by the loader and the fuzz targets.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A decimal number with the process's decimal comma ("12,5"); raises on any other text ("12.5" included), and on
// a number too large to be a version.
double ParseDecimalComma(const std::string& Text);
// A number as the process prints it: decimal comma, no trailing zeros ("1", "12,5").
std::string DecimalCommaText(double Value);

struct TArchiveHeader {
  double VerNew = -1;  // VERSIUNE
  double VerComp = 0;  // COMPATIBIL
  std::string Tip;     // TIP
  std::string Mod;     // MOD
  std::string Data;    // DATA
  std::string Sursa;   // SURSA
  std::int32_t ObjSplit = 0;  // OBJSPLIT
};

// A header value that cannot be read; what() names the key and the value.
class EArchiveHeader : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads one header line ("KEY: value") into H; lines of other keys are ignored. EArchiveHeader for a number that
// cannot be read (VERSIUNE, COMPATIBIL, OBJSPLIT) and for a DATA that is no date and time "dd.mm.yyyy hh:mi:ss".
void ParseArchiveHeaderLine(TArchiveHeader& H, const std::string& Line);
// Every line of the header text (LF or CR LF).
TArchiveHeader ParseArchiveHeader(const std::string& Text);

// A member name that stays inside the extraction folder: relative, no drive letter, no "..", no NUL.
bool SafeMemberName(const std::string& Name);

// One member as the archive's directory states it.
struct TArchiveMember {
  std::string Name;
  std::uint64_t Size = 0;            // uncompressed
  std::uint64_t CompressedSize = 0;
};

// Limits on what an archive may write: the total of the members' sizes and the ratio of a member's size to its
// compressed size (real archives stay far below; a zip bomb does not).
struct TExtractLimits {
  std::uint64_t MaxTotalBytes = 4ull << 30;
  std::uint64_t MaxRatio = 1000;
};

// Why the members cannot be extracted within the limits; empty when they can.
std::string ExtractLimitProblem(const std::vector<TArchiveMember>& Members, const TExtractLimits& Limits);
