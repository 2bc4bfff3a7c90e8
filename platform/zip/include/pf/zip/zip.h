#pragma once
// Zip archives: reading with a guard against members that would land outside the target folder, and a
// small writer for fixtures.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pf/os/folder_handle.h"
#include "pf/rtl/exceptions.h"

namespace pf::zip {

// A damaged archive, a member that cannot be read or written, a missing member.
class EZipError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A member whose path is absolute, has a drive letter, climbs with "..", or is a symbolic link.
class EZipUnsafeEntry : public EZipError {
public:
  using EZipError::EZipError;
};

// A member that inflates beyond the size its header states, or an extraction past the caller's limit;
// whatever was written for it is removed.
class EZipLimit : public EZipError {
public:
  using EZipError::EZipError;
};

// A member that inflates beyond the size its header states: the archive is forged or damaged. Names the member
// and the size its header claims.
class EZipSizeMismatch : public EZipLimit {
public:
  EZipSizeMismatch(std::string message, std::string member, std::uint64_t declaredSize)
      : EZipLimit(std::move(message)), member_(std::move(member)), declaredSize_(declaredSize) {}
  const std::string& member() const { return member_; }
  std::uint64_t declaredSize() const { return declaredSize_; }

private:
  std::string member_;
  std::uint64_t declaredSize_;
};

// The target folder refused a write (no space left, a quota, a read-only file system...): the archive may be sound.
// errorCode() is the operating system's error number.
class EZipWriteError : public EZipError {
public:
  EZipWriteError(std::string message, int errorCode) : EZipError(std::move(message)), errorCode_(errorCode) {}
  int errorCode() const { return errorCode_; }
  // The file system is out of space or of the user's quota.
  bool diskFull() const;

private:
  int errorCode_;
};

// True when the file exists and is a readable, consistent zip archive.
bool isZipFile(const std::string& path);

// One member as the archive's directory states it (sizes are the archive's own claims).
struct EntryInfo {
  std::string name;  // as entryNames() gives it
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  bool encrypted = false;
};

// A file an extraction wrote, named relative to the folder it was extracted into, with the stamp of the very file
// written (taken from the descriptor it was written through, checked under its final name after the rename).
struct ExtractedFile {
  std::string name;
  os::FileStamp stamp;
};

class ZipReader {
public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // False (never an exception) for a missing, non-zip, truncated or inconsistent file; errorText() says why.
  bool open(const std::string& path);
  void close();
  bool isOpen() const;
  const std::string& errorText() const;

  // Member names with '\' turned into '/', in archive order; folders end with '/'.
  std::vector<std::string> entryNames() const;
  // Names, sizes and encryption of the members, in archive order.
  std::vector<EntryInfo> entries() const;
  // Exact name first, then ignoring case; '\' and '/' are the same.
  bool hasEntry(const std::string& name) const;

  // Extracts one member (found as by hasEntry) below destDir, creating its folders and replacing an
  // existing file; returns the written path. EZipUnsafeEntry for an unsafe member, EZipError when it is
  // missing or cannot be read or written - in both cases nothing is left behind for it.
  std::string extract(const std::string& name, const std::string& destDir);
  // Extracts every member below destDir and returns the written file paths. Every member is checked
  // before anything is written (unsafe paths, a name used for a file and a folder at once); on any error
  // nothing of the archive is left in destDir. Neither destDir nor a folder below it is followed when it
  // is a symbolic link: that is an EZipUnsafeEntry.
  std::vector<std::string> extractAll(const std::string& destDir);
  // The same inside an open folder, every write, folder and rename relative to it, so that the folder's path
  // being replaced by a link meanwhile changes nothing; returns the names relative to it. No member may write
  // more than its header states and, when maxTotalBytes is not 0, the members together no more than that:
  // EZipLimit, and nothing of the archive stays.
  std::string extractAt(const os::FolderHandle& folder, const std::string& name, std::uint64_t maxBytes = 0);
  std::vector<std::string> extractAllAt(const os::FolderHandle& folder, std::uint64_t maxTotalBytes = 0);
  // The same, each written file pinned: when the file under a member's final name after the rename is not the one
  // written through the extraction's own descriptor (another file renamed over it, or it was rewritten between
  // its close and its rename), EZipError naming the member, and nothing of the archive stays.
  ExtractedFile extractPinnedAt(const os::FolderHandle& folder, const std::string& name, std::uint64_t maxBytes = 0);
  std::vector<ExtractedFile> extractAllPinnedAt(const os::FolderHandle& folder, std::uint64_t maxTotalBytes = 0);

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

class ZipWriter {
public:
  enum class Method { Stored, Deflate };

  // Creates (or replaces) the archive file; EZipError on failure.
  explicit ZipWriter(const std::string& path);
  // Closes the archive when close() was not called; errors are then lost.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds a member under exactly the given name (no normalisation, so fixtures can hold bad names).
  void add(const std::string& name, std::string_view bytes, Method method = Method::Deflate);
  void addDirectory(const std::string& name);
  // A member marked as a Unix symbolic link to target.
  void addSymlink(const std::string& name, const std::string& target);
  // Writes the archive; EZipError on failure.
  void close();

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace pf::zip
