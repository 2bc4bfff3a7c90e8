#pragma once
// Files and paths. Windows-style input is accepted ('\' separators, "X:\" drives); every function resolves
// a path whose spelling does not exist by matching the missing components ignoring case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/rtl/datetime.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/types.h"

namespace pf::rtl {

// Folder under which "X:\rest" lands as "<root>/drive_x/rest" (set at start-up; empty = relative).
void setDriveRoot(const std::string& dir);
std::string driveRoot();

// '\' -> '/', drive letters mapped under driveRoot().
std::string nativePath(std::string_view p);
// nativePath, then: the path as spelled when it exists; otherwise each missing component matched ignoring case
// against its folder (one match wins; several: the first in sorted order); no match keeps the spelling.
std::string resolveCase(std::string_view p);

// Pascal path helpers ('/' or '\' accepted as delimiters).
std::string extractFilePath(std::string_view p);  // with trailing delimiter, "" when none
std::string extractFileDir(std::string_view p);   // without trailing delimiter
std::string extractFileName(std::string_view p);
std::string extractFileExt(std::string_view p);   // ".ext", "" when none
std::string changeFileExt(std::string_view p, std::string_view ext);
std::string includeTrailingPathDelimiter(std::string_view p);
std::string excludeTrailingPathDelimiter(std::string_view p);
// Joins with exactly one '/' between the parts.
std::string combinePath(std::string_view dir, std::string_view name);
bool isAbsolutePath(std::string_view p);
// "A file name holding a separator is a full path".
bool hasSeparator(std::string_view p);
// Absolute, with "." and ".." removed (relative paths start at the current folder).
std::string expandFileName(std::string_view p);

// Follows links; false for folders.
bool fileExists(std::string_view p);
bool directoryExists(std::string_view p);
// mkdir -p; false on failure.
bool forceDirectories(std::string_view p);
bool createDir(std::string_view p);
// Empty folders only.
bool removeDir(std::string_view p);
// Folder and everything inside; false when something could not be removed.
bool removeTree(std::string_view p);
bool deleteFile(std::string_view p);
// Fails when the target exists.
bool renameFile(std::string_view from, std::string_view to);
bool copyFile(std::string_view from, std::string_view to, bool failIfExists = false);
std::int64_t fileSize(std::string_view p);  // -1 when missing
// Last modification as local time; nullopt when missing.
std::optional<DateTime> fileModified(std::string_view p);
bool canOpenForRead(std::string_view p);

struct ListOptions {
  bool skipDirs = true;
  bool skipFiles = false;
  bool skipDotNames = true;  // names beginning with '.'
};
// Names (not paths) in dir matching a '*'/'?' mask ignoring case, sorted.
std::vector<std::string> listFiles(std::string_view dir, std::string_view mask = "*", ListOptions options = {});
bool matchesMask(std::string_view name, std::string_view mask);

// EFOpenError when the file cannot be read.
Bytes readAllBytes(std::string_view p);
std::string readFileString(std::string_view p);
// The file written whole or not at all (as writeAtomically); EFCreateError on failure.
void writeAllBytes(std::string_view p, std::string_view data);
void writeAllBytes(std::string_view p, const Bytes& data);
// Creates the file only when it does not exist yet (one of several racing creators wins) and writes data into it:
// false when it already existed, EFCreateError on any other failure (a half-written file is removed).
bool createFileExclusive(std::string_view p, std::string_view data);
// Temporary file in the same folder, flushed to disk, then renamed over p: a failed write leaves the old file.
// A mode (e.g. 0600) is the new file's whatever the old one had; without it the old file's permissions are kept.
void writeAtomically(std::string_view p, std::string_view data);
void writeAtomically(std::string_view p, std::string_view data, unsigned mode);
void writeAtomically(std::string_view p, const Bytes& data);

// Sequential reads of a file in blocks of the caller's choosing. EFOpenError when it cannot be opened or read.
class FileReader {
public:
  explicit FileReader(std::string_view p);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  std::uint64_t size() const { return size_; }
  // Up to n bytes (fewer only at the end of the file; 0 there).
  std::size_t read(void* data, std::size_t n);

private:
  std::string given_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// writeAtomically in pieces: writes go to a temporary file in the same folder, commit() flushes it to disk and
// renames it over the path; destroyed without commit() (an error on the way), it removes the temporary file
// and the old file stays. EFCreateError on failure.
class AtomicFileWriter {
public:
  explicit AtomicFileWriter(std::string_view p);
  // The new file gets exactly this mode (e.g. 0600 for a file only its owner may read).
  AtomicFileWriter(std::string_view p, unsigned mode);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  void write(const void* data, std::size_t size);
  void commit();

private:
  void createTemporary();
  std::string given_, path_, dir_, tmp_;
  int fd_ = -1;
};

// Whole text file by the reading rule of decodeText; `detected` receives its encoding.
std::string readTextFile(std::string_view p, Encoding* detected = nullptr);
std::vector<std::string> readTextLines(std::string_view p);
// Lines on CR LF, LF or lone CR; a trailing break gives no empty last line.
std::vector<std::string> splitLines(std::string_view text);
// Line breaks normalised to lineBreak, encoded, written atomically.
void writeTextFile(std::string_view p, std::string_view text, Encoding encoding = Encoding::Utf8,
                   std::string_view lineBreak = "\r\n");
// Appends UTF-8 text (log files); creates the file when missing.
void appendText(std::string_view p, std::string_view text);

}  // namespace pf::rtl
