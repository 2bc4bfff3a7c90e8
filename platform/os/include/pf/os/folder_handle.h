#pragma once
// An open folder reached without following symbolic links. Whatever is written, read or removed through it
// stays inside the folder that was opened, even when its path is replaced by a link while it is in use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pf/rtl/exceptions.h"

struct stat;

namespace pf::os {

// Which file a name led to and as what it was then: its device and inode, its size, its change time and its
// modification time. Every write to the file and every change of its details moves the change time, and no call sets
// it back, so a file rewritten in place at the same size, or another file put under the name (a hard link, a rename),
// has another stamp.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of what stat or fstat answered.
FileStamp stampOf(const struct ::stat& st);

// A file that is not the one a stamp was taken of; found() is what the opened file is now.
class EFileNotStamped : public rtl::EOSError {
public:
  EFileNotStamped(std::string message, const FileStamp& found);
  const FileStamp& found() const { return found_; }

private:
  FileStamp found_;
};

// A folder that another holder of its lock (this program or another) is using: it is left as it is.
class EFolderHeld : public rtl::EOSError {
public:
  using rtl::EOSError::EOSError;
};

// The exclusive lock of an open folder, held while the object lives. Every holder of a lock of the same folder, in
// this program or another, waits for it; the folder is not replaced by what is renamed into it, so the lock spans a
// read of a file and the write that puts its new version in place.
class FolderLock {
public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  friend class FolderHandle;
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

class FolderHandle {
public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Opens the folder at path; the levels above its last name are followed as usual, the last one never.
  // With create, a missing folder is made (and its missing parents). EOSError when it is a symbolic link,
  // not a folder, or cannot be opened.
  static FolderHandle open(const std::string& path, bool create);
  // Makes the folder at path anew for this process alone (mode 0700, owned by this user): a folder of this user
  // already there (never through a link) is emptied and removed first. EOSError naming the folder when a link
  // stands there, or a folder of another user, or one that others may write, or when it cannot be made.
  static FolderHandle createPrivate(const std::string& path);
  // The same for a folder a program holds while it uses it: Held becomes the new folder's exclusive lock, which keeps
  // it from every other program making the folder anew this way. A folder of that path another holds is never
  // removed: EFolderHeld naming it. Programs making the folder at once are kept apart by the lock of the folder above.
  static FolderHandle createPrivateHeld(const std::string& path, FolderLock& held);
  // Opens the folder at path as open() does, for files kept there from run to run: only when it is this user's own
  // and neither its group nor others may write in it, so that nobody else can put a link or a file of theirs in its
  // place. A missing one is made (with its missing parents) when create, readable by this user alone (0700). EOSError naming the folder when it is a
  // link, another user's folder or one others may write, or cannot be opened or made.
  static FolderHandle openOwn(const std::string& path, bool create);
  // A folder directly inside this one (one name, no separator), never through a link.
  FolderHandle child(const std::string& name, bool create) const;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The path as it was opened (for messages), without a trailing separator.
  const std::string& shownPath() const { return shown_; }
  // A regular file of this name directly inside (a link is not one).
  bool hasFile(const std::string& name) const;
  // The permission bits of the regular file of this name directly inside; nothing when there is none (a link is not
  // one).
  std::optional<unsigned> fileMode(const std::string& name) const;
  // Waits until this program holds the folder's exclusive lock (see FolderLock). EOSError naming the folder when it
  // cannot be locked.
  [[nodiscard]] FolderLock lockExclusive() const;
  // The same lock only when nobody holds it now: nothing when another holder, in this program or another, has it.
  [[nodiscard]] std::optional<FolderLock> tryLockExclusive() const;
  // The stamp of the regular file of this name directly inside, as the file opened without following a link
  // states it; nothing when no entry has that name. EOSError naming it when it is a link or not a regular file.
  std::optional<FileStamp> fileStamp(const std::string& name) const;
  // The regular file of this name directly inside, opened without following a link and read whole. EOSError
  // naming it when it is missing, a link or not a regular file, or holds more than maxBytes: nothing of it is
  // read then. EFileNotStamped naming it when its size, change or modification time moved while it was read.
  std::string readFile(const std::string& name, std::uint64_t maxBytes) const;
  // The same, only while the opened file is the one stamp was taken of, before and after the read: EFileNotStamped
  // naming it otherwise, and nothing of it is returned.
  std::string readFile(const std::string& name, const FileStamp& stamp) const;
  // Writes the file of this name directly inside whole or not at all: the data go to a new file beside it (never
  // through a link), with exactly this mode, are flushed to disk and then take the name (a link standing there is
  // replaced, not followed). EOSError naming the file on failure; what stood under the name stays then.
  void writeFile(const std::string& name, std::string_view data, unsigned mode) const;
  // Creates a file that did not exist directly inside, for names made from the clock or a counter: name itself, or when
  // another file (of this program or another) has it, the first free of "<stem>-2<ext>", "<stem>-3<ext>"... (the
  // extension is what follows the last dot). Created exclusively, never through a link, with exactly this mode, and
  // holding the data whole: a failed write removes it again. No file standing there is ever replaced or truncated.
  // Returns the name taken; EOSError naming the file when none could be made.
  std::string createNewFile(const std::string& name, std::string_view data, unsigned mode) const;
  // The one try behind it, for names whose next free one is made otherwise (the next number of a counter): false
  // when a file or link of that name stands there.
  bool createFileExclusive(const std::string& name, std::string_view data, unsigned mode) const;
  // Removes a file or link of this name directly inside; a missing one is no error.
  void removeFile(const std::string& name) const;
  // Removes a folder inside, after emptying it, never following a link (a link of that name is removed
  // as a file).
  void removeFolder(const std::string& name) const;
  // Removes a folder inside when it holds nothing; a link or a file of that name stays.
  void removeEmptyFolder(const std::string& name) const;
  // Removes everything inside, never following a link.
  void empty() const;

  // Removes the folder at path with everything in it; a symbolic link there is left alone and false is
  // returned. A missing folder is no error.
  static bool removeTree(const std::string& path);
  // Removes the folder at path when it holds nothing; a link there is never removed nor followed.
  static void removeIfEmpty(const std::string& path);

private:
  int fd_ = -1;
  std::string shown_;
};

// The same for a path (its folder opened as open() does, never made): the path of the file taken.
std::string createNewFile(const std::string& path, std::string_view data, unsigned mode);

// Waits until this program holds the exclusive lock of the folder File lies in (made when missing), the folder a link
// the user put there leads to: the one lock every program takes to read a file that programs share and write its new
// version in one step. EOSError naming the folder when it cannot be made, opened or locked.
[[nodiscard]] FolderLock lockFolderOf(const std::string& file);

}  // namespace pf::os
