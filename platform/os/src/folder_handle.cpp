/*
 * Works on folders through open descriptors instead of paths, so a folder that is renamed or
 * replaced after opening does not redirect later work. A FolderHandle comes from a path or from a
 * parent handle, and its files are created, read, stamped and removed relative to its descriptor;
 * shown_ serves the messages and does not lead to the folder. Locks are flock locks on a
 * descriptor of their own, held as long as the FolderLock lives. createPrivateHeld and
 * removeUnheldFolder lock the folder above first and the folder itself second, and that order must
 * stay the same in both.
 */
#include "pf/os/folder_handle.h"
#include "pf/os/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"

namespace pf::os {
namespace {

// O_NOFOLLOW guards only the last part of a path; links in the parts before it are still followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// With a slash at the end the kernel would follow a link in the last place, despite O_NOFOLLOW or
// lstat. "/" itself stays as it is.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Keeps a name exactly one level below the descriptor it is used with: "a/b" would go deeper and
// ".." would lead out.
bool singleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

[[noreturn]] void fail(int err, const std::string& what) { throw rtl::EOSError::fromErrno(err, what); }

// Opens name inside the folder dirFd (AT_FDCWD for a path), never through a link; -1 with errno set.
int openFolderAt(int dirFd, const std::string& name, bool create) {
  int fd = ::openat(dirFd, name.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT && create) {
    // Another process may make the folder between the two calls. EEXIST is therefore no failure:
    // the second open decides whether what is there now is a real folder.
    if (::mkdirat(dirFd, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    fd = ::openat(dirFd, name.c_str(), kFolderFlags);
  }
  return fd;
}

// Goes depth first: a subfolder is emptied through its own descriptor and then removed by name
// from its parent. The first entry that cannot be removed ends it with an exception, and what was
// removed before that stays removed.
void emptyFolder(int dirFd) {
  // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
  // dirFd stays open for the caller. Both share one read position, hence the rewind before
  // reading.
  const int listFd = ::dup(dirFd);
  if (listFd < 0) fail(errno, "Cannot read a folder");
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    const int err = errno;
    ::close(listFd);
    fail(err, "Cannot read a folder");
  }
  ::rewinddir(dir);
  // The names are collected before anything is removed, so the deletions do not disturb a listing
  // still in progress.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(dir);
  for (const std::string& n : names) {
    struct stat st {};
    // An entry that cannot be examined, such as one already gone, is passed over. If it is in fact
    // still there, removing the folder around it fails as not empty.
    if (::fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A subfolder that cannot be opened may still be empty, so its removal is tried below in
      // either case.
      const int sub = ::openat(dirFd, n.c_str(), kFolderFlags);
      if (sub >= 0) {
        try {
          emptyFolder(sub);
        } catch (...) {
          ::close(sub);
          throw;
        }
        ::close(sub);
      }
      if (::unlinkat(dirFd, n.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) fail(errno, "Cannot remove " + n);
    } else if (::unlinkat(dirFd, n.c_str(), 0) != 0 && errno != ENOENT) {
      fail(errno, "Cannot remove " + n);
    }
  }
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), shown_(std::move(other.shown_)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  // Without this test, moving a handle onto itself would close the descriptor it goes on using.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    shown_ = std::move(other.shown_);
  }
  return *this;
}

// Opens the folder and, with create, makes it and its parents when missing. Owner and permissions
// are not looked at here; openOwn and createPrivate add that.
FolderHandle FolderHandle::open(const std::string& path, bool create) {
  const std::string clean = withoutTrailingSlash(path);
  if (clean.empty()) throw rtl::EOSError("No folder named");
  if (create) {
    // The parents are made as usual; only the last level must never be a link.
    const std::size_t slash = clean.rfind('/');
    if (slash != std::string::npos && slash > 0) rtl::forceDirectories(clean.substr(0, slash));
  }
  FolderHandle h;
  h.fd_ = openFolderAt(AT_FDCWD, clean, create);
  if (h.fd_ < 0) {
    // Saved at once, since the lstat below may overwrite errno.
    const int err = errno;
    // A link in the last place can show up as either error, and a plain file gives ENOTDIR too.
    // lstat tells them apart, only to choose the message.
    if (err == ELOOP || err == ENOTDIR) {
      struct stat st {};
      if (::lstat(clean.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw rtl::EOSError("\"" + clean + "\" is a symbolic link; it is not used as a folder", err);
    }
    fail(err, "Cannot open the folder \"" + clean + "\"");
  }
  h.shown_ = clean;
  return h;
}

// Gives a folder that starts out empty: one already there is deleted with its contents, provided
// it is a real folder, belongs to the effective user and nobody else may write in it. Mode 0755
// passes that test, 0775 does not, as its 0020 bit lets the group write.
FolderHandle FolderHandle::createPrivate(const std::string& path) {
  const std::string clean = withoutTrailingSlash(path);
  if (clean.empty()) throw rtl::EOSError("No folder named");
  const std::size_t slash = clean.rfind('/');
  if (slash != std::string::npos && slash > 0) rtl::forceDirectories(clean.substr(0, slash));
  struct stat st {};
  if (::lstat(clean.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode))
      throw rtl::EOSError("\"" + clean + "\" is a symbolic link; it is not used as a folder", ELOOP);
    if (!S_ISDIR(st.st_mode)) throw rtl::EOSError("\"" + clean + "\" is not a folder", ENOTDIR);
    if (st.st_uid != ::geteuid())
      throw rtl::EOSError("The folder \"" + clean + "\" belongs to another user; it is not used", EPERM);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
      throw rtl::EOSError("Others may write in the folder \"" + clean + "\"; it is not used", EPERM);
    if (!removeTree(clean)) throw rtl::EOSError("The folder \"" + clean + "\" cannot be removed", EPERM);
  }
  // Made here and now: nothing another user put in place beforehand can be in it.
  if (::mkdir(clean.c_str(), 0700) != 0) fail(errno, "Cannot create the folder \"" + clean + "\"");
  FolderHandle h = open(clean, false);
  // The name could change hands between mkdir and open, so owner and mode are read again from the
  // descriptor that is handed out.
  if (::fstat(h.fd_, &st) != 0) fail(errno, "Cannot open the folder \"" + clean + "\"");
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    // Stray group or other bits are taken off. Another owner is refused even where fchmod
    // succeeds, as it would for root.
    if (::fchmod(h.fd_, 0700) != 0 || st.st_uid != ::geteuid())
      throw rtl::EOSError("The folder \"" + clean + "\" is not this user's own; it is not used", EPERM);
  }
  return h;
}

// Unlike createPrivate this keeps an existing folder and its contents. It refuses one owned by
// another user or writable by others, but one that others may only read, such as 0755, is
// accepted.
FolderHandle FolderHandle::openOwn(const std::string& path, bool create) {
  const std::string clean = withoutTrailingSlash(path);
  if (clean.empty()) throw rtl::EOSError("No folder named");
  if (create) {
    const std::size_t slash = clean.rfind('/');
    if (slash != std::string::npos && slash > 0) rtl::forceDirectories(clean.substr(0, slash));
    // made here for this user alone, whatever the umask lets through: what is kept there is nobody else's to read
    if (::mkdir(clean.c_str(), 0700) != 0 && errno != EEXIST) fail(errno, "Cannot create the folder \"" + clean + "\"");
  }
  // EEXIST above may stand for a link or a file; open refuses both. The checks that follow use the
  // opened descriptor, so the folder tested is the folder returned.
  FolderHandle h = open(clean, false);
  struct stat st {};
  if (::fstat(h.fd_, &st) != 0) fail(errno, "Cannot open the folder \"" + clean + "\"");
  if (st.st_uid != ::geteuid())
    throw rtl::EOSError("The folder \"" + clean + "\" belongs to another user; it is not used", EPERM);
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    throw rtl::EOSError("Others may write in the folder \"" + clean + "\"; it is not used", EPERM);
  return h;
}

// Replaces a file in one step: the data goes to a temporary file in the same folder, which is then
// renamed over the name, so a reader finds either the old contents or the new. For "a.txt" in
// process 42 the first temporary name is ".a.txt.42.0.tmp".
void FolderHandle::writeFile(const std::string& name, std::string_view data, unsigned mode) const {
  const std::string shown = shown_ + "/" + name;
  if (!singleName(name)) throw rtl::EOSError("Not a plain file name: \"" + name + "\"");
  std::string temp;
  int fd = -1;
  // O_EXCL refuses a name left over from an earlier run and the next number is tried. It gives up
  // once attempts 0 to 100, that is 101 names, are all taken.
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) fail(errno, "Cannot write \"" + shown + "\"");
  }
  // Ends in fail, so it does not return to the code that calls it. The error comes in as a value
  // because close and unlinkat may overwrite errno.
  const auto abandon = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(fd_, temp.c_str(), 0);
    fail(err, "Cannot write \"" + shown + "\"");
  };
  // The file starts as 0600, so others cannot open it early; fchmod then sets the exact mode,
  // which the umask does not reduce.
  if (::fchmod(fd, mode) != 0) abandon(errno);
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing would repeat forever, so it is reported as a full disk. A short
    // write just moves done forward.
    if (n <= 0) abandon(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  // The contents must reach the disk before the rename; otherwise a crash could leave the final
  // name on an incomplete file.
  if (::fsync(fd) != 0) abandon(errno);
  const int closed = ::close(fd);
  // Linux releases the descriptor even when close reports an error, so abandon must not close it
  // again.
  fd = -1;
  if (closed != 0) abandon(errno);
  // Until here the old file is untouched. The folder sync that follows makes the new name itself
  // durable, and its result is ignored because the file is already in place.
  if (::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) abandon(errno);
  ::fsync(fd_);
}

namespace {
// The n-th name tried for a new file: the name itself, then "<stem>-<n><ext>".
std::string numberedName(const std::string& name, int n) {
  // For n = 2, "report.txt" becomes "report-2.txt" and "a.tar.gz" becomes "a.tar-2.gz". A leading
  // dot starts no extension, so ".profile" becomes ".profile-2".
  if (n < 2) return name;
  const std::size_t dot = name.rfind('.');
  const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, cut) + "-" + std::to_string(n) + name.substr(cut);
}
}  // namespace

// False means only that the name is taken, be it by a file, a folder or a link; other failures
// throw. The data is written under the final name, so others can see the file while it grows, and
// unlike writeFile nothing is synced.
bool FolderHandle::createFileExclusive(const std::string& name, std::string_view data, unsigned mode) const {
  if (!singleName(name)) throw rtl::EOSError("Not a plain file name: \"" + name + "\"");
  const std::string shown = shown_ + "/" + name;
  const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail(errno, "Cannot create \"" + shown + "\"");
  }
  // open is false once close itself has failed, as the descriptor is gone by then. The unfinished
  // file is removed, so the name becomes free again.
  const auto abandon = [&](int err, bool open) {
    if (open) ::close(fd);
    ::unlinkat(fd_, name.c_str(), 0);
    fail(err, "Cannot write \"" + shown + "\"");
  };
  if (::fchmod(fd, mode) != 0) abandon(errno, true);
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) abandon(w < 0 ? errno : ENOSPC, true);
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) abandon(errno, false);
  return true;
}

// Tries the name itself, then "-2", "-3" and so on up to "-10000", and returns the one it got.
// Creating the file is itself the test, so two programs doing this at once cannot end up with the
// same file.
std::string FolderHandle::createNewFile(const std::string& name, std::string_view data, unsigned mode) const {
  // A folder full of taken names is a fault somewhere else; the bound keeps a broken folder from spinning.
  constexpr int kMaxTries = 10000;
  for (int n = 1; n <= kMaxTries; ++n) {
    const std::string taken = numberedName(name, n);
    if (createFileExclusive(taken, data, mode)) return taken;
  }
  fail(EEXIST, "Cannot create \"" + shown_ + "/" + name + "\"");
}

std::string createNewFile(const std::string& path, std::string_view data, unsigned mode) {
  const std::size_t slash = path.rfind('/');
  // "b.txt" uses ".", "/b.txt" uses "/" and "a/b.txt" uses "a". The result keeps the caller's
  // form: if "a/b.txt" is taken, "a/b-2.txt" comes back.
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string taken = FolderHandle::open(folder, false).createNewFile(name, data, mode);
  return slash == std::string::npos ? taken : path.substr(0, slash + 1) + taken;
}

// The name is looked up from this descriptor, so it is found even if the folder has been renamed
// since; the path in messages is then the old one.
FolderHandle FolderHandle::child(const std::string& name, bool create) const {
  if (!singleName(name)) throw rtl::EOSError("Not a plain folder name: \"" + name + "\"");
  FolderHandle h;
  h.fd_ = openFolderAt(fd_, name, create);
  if (h.fd_ < 0) {
    const int err = errno;
    if (err == ELOOP || err == ENOTDIR)
      throw rtl::EOSError("\"" + shown_ + "/" + name + "\" is not a folder or is a symbolic link", err);
    fail(err, "Cannot open the folder \"" + shown_ + "/" + name + "\"");
  }
  h.shown_ = shown_ + "/" + name;
  return h;
}

// Device and inode tell a replaced file from the same one. The change time is set by the kernel,
// also on a chmod, whereas a program can set the modification time back to an earlier value.
FileStamp stampOf(const struct ::stat& st) {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.changedSeconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
  stamp.changedNanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
  stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return stamp;
}

namespace {

// A file directly inside dirFd opened for reading, never through a link, and never waiting for a writer (a fifo
// put in its place); the descriptor is closed with the object.
class OpenedFile {
public:
  OpenedFile(int dirFd, const std::string& shown, const std::string& name) : shown_(shown + "/" + name) {
    if (!singleName(name)) throw rtl::EOSError("Not a plain file name: \"" + name + "\"");
    // O_NONBLOCK makes no difference to reading the regular files let through below. O_NOCTTY
    // keeps a terminal from becoming the controlling one before the type test refuses it.
    fd_ = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      const int err = errno;
      if (err == ELOOP) throw rtl::EOSError("\"" + shown_ + "\" is a symbolic link; it is not read", err);
      fail(err, "Cannot open \"" + shown_ + "\"");
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno, "Cannot read \"" + shown_ + "\"");
    // Tested on the descriptor after opening, so another kind of file cannot slip in between test
    // and read.
    if (!S_ISREG(st.st_mode)) throw rtl::EOSError("\"" + shown_ + "\" is not a regular file; it is not read", EINVAL);
    stamp_ = stampOf(st);
  }
  ~OpenedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  const FileStamp& stamp() const { return stamp_; }

  // Compares with the stamp taken at opening and passes that stamp on in the exception, so a
  // caller can see what was found instead.
  void requireStamp(const FileStamp& expected) const {
    if (!(stamp_ == expected))
      throw EFileNotStamped("\"" + shown_ + "\" is no longer the file that was written there; it is not read", stamp_);
  }

  // The descriptor's stamp once more after a read: a writer that changed the file meanwhile (in place, at any
  // size) moved its change time, so what was read is not one version of it.
  void requireUnchangedSinceOpen() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno, "Cannot read \"" + shown_ + "\"");
    const FileStamp now = stampOf(st);
    if (!(now == stamp_))
      throw EFileNotStamped("\"" + shown_ + "\" was changed while it was read; it is not read", now);
  }

  // The limit is checked before memory is set aside, and a file of exactly maxBytes is accepted.
  // Reading stops at the size seen at opening, so bytes added later are not picked up; the check
  // at the end then refuses the file as changed.
  std::string readAll(std::uint64_t maxBytes) const {
    if (stamp_.size > maxBytes)
      throw rtl::EOSError("\"" + shown_ + "\" holds " + std::to_string(stamp_.size) + " bytes, more than the " +
                              std::to_string(maxBytes) + " expected; it is not read",
                          EFBIG);
    std::string bytes(static_cast<std::size_t>(stamp_.size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno, "Cannot read \"" + shown_ + "\"");
      if (n == 0) break;  // it shrank meanwhile: what is there is all there is
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    requireUnchangedSinceOpen();
    return bytes;
  }

private:
  int fd_ = -1;
  FileStamp stamp_;
  std::string shown_;
};

}  // namespace

EFileNotStamped::EFileNotStamped(std::string message, const FileStamp& found)
    : rtl::EOSError(std::move(message), ESTALE), found_(found) {}

std::optional<FileStamp> FolderHandle::fileStamp(const std::string& name) const {
  struct stat st {};
  // Only a missing name gives no stamp. Other errors go on to OpenedFile, which throws with the
  // reason, as it also does when the file vanishes between the two calls.
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return std::nullopt;
  return OpenedFile(fd_, shown_, name).stamp();
}

std::string FolderHandle::readFile(const std::string& name, std::uint64_t maxBytes) const {
  return OpenedFile(fd_, shown_, name).readAll(maxBytes);
}

std::string FolderHandle::readFile(const std::string& name, const FileStamp& stamp) const {
  // Compared on the opened descriptor: whatever takes the name after this is not what gets read.
  const OpenedFile file(fd_, shown_, name);
  file.requireStamp(stamp);
  return file.readAll(stamp.size);
}

// A link, a folder, a failed lookup or a handle without a descriptor all give false; nothing is
// thrown for them.
bool FolderHandle::hasFile(const std::string& name) const {
  struct stat st {};
  return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

std::optional<unsigned> FolderHandle::fileMode(const std::string& name) const {
  struct stat st {};
  if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644 becomes
  // 0644.
  return static_cast<unsigned>(st.st_mode & 07777);
}

// Waits without a time limit until the present holder lets go; a signal only restarts the wait.
FolderLock FolderHandle::lockExclusive() const {
  // A description of its own: the lock is this holder's, not shared with the handle nor with another lock taken
  // through it, and it goes with the descriptor whatever becomes of the handle.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(errno, "Cannot lock the folder \"" + shown_ + "\"");
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    fail(err, "Cannot lock the folder \"" + shown_ + "\"");
  }
  return FolderLock(fd);
}

// Makes a fresh private folder and returns it already locked. held is assigned only at the end, so
// it is unchanged when this throws. If held already locks this very folder the call fails too,
// because flock treats a second opening as another holder even within one process.
FolderHandle FolderHandle::createPrivateHeld(const std::string& path, FolderLock& held) {
  const std::string clean = withoutTrailingSlash(path);
  if (clean.empty()) throw rtl::EOSError("No folder named");
  // Kept until the return. Without it two programs could both find the folder free, and one would
  // delete what the other had just made.
  const FolderLock above = lockFolderOf(clean);
  struct stat st {};
  // Only a folder createPrivate would remove (this user's own, nobody else may write in it) can be another's held
  // one; any other is refused by createPrivate, naming why.
  if (::lstat(clean.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      !(st.st_mode & (S_IWGRP | S_IWOTH))) {
    const FolderHandle existing = open(clean, false);
    // This lock is only a test and is dropped again at once; the lock above keeps other callers of
    // this function out meanwhile.
    if (!existing.tryLockExclusive())
      throw EFolderHeld("The folder \"" + clean + "\" is in use by another program; it is left as it is", EBUSY);
  }
  FolderHandle made = createPrivate(clean);
  // createPrivate put a new folder in place of the old one, so a lock on the old one would not
  // cover it.
  std::optional<FolderLock> mine = made.tryLockExclusive();
  if (!mine) throw EFolderHeld("The folder \"" + clean + "\" is in use by another program; it is left as it is", EBUSY);
  held = std::move(*mine);
  return made;
}

// True only when the folder was removed. A missing folder gives false here, although removeTree
// answers true for one.
bool removeUnheldFolder(const std::string& path) {
  const std::string clean = withoutTrailingSlash(path);
  if (clean.empty()) return false;
  // Under the lock of the folder above, as createPrivateHeld makes a folder: nobody takes it between the test and the
  // removal.
  const FolderLock above = lockFolderOf(clean);
  struct stat st {};
  if (::lstat(clean.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)))
    return false;
  const FolderHandle existing = FolderHandle::open(clean, false);
  // Must stay alive until removeTree is done. flock is advisory, so holding it does not hinder the
  // removal.
  const std::optional<FolderLock> nobodyElse = existing.tryLockExclusive();
  if (!nobodyElse) return false;
  return FolderHandle::removeTree(clean);
}

// No value means that somebody else has the lock, possibly this same process through another
// descriptor; real errors throw.
std::optional<FolderLock> FolderHandle::tryLockExclusive() const {
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(errno, "Cannot lock the folder \"" + shown_ + "\"");
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::nullopt;
    fail(err, "Cannot lock the folder \"" + shown_ + "\"");
  }
  return FolderLock(fd);
}

// Locks the folder that holds the file, creating it when missing. Links are resolved first because
// open refuses one in the last place, and so different paths to one folder meet at the same lock.
FolderLock lockFolderOf(const std::string& file) {
  std::string dir = rtl::extractFileDir(file);
  if (dir.empty()) dir = ".";
  rtl::forceDirectories(dir);
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(dir, ec);
  if (ec) throw rtl::EOSError("Cannot open the folder \"" + dir + "\": " + ec.message(), ec.value());
  // The handle is closed at the end of this statement; the lock lives on through its own
  // descriptor.
  return FolderHandle::open(real.string(), false).lockExclusive();
}

// Closing the descriptor is what releases the lock; there is no separate unlock call.
FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// A name already gone counts as removed. For a link, the link itself goes and its target stays.
void FolderHandle::removeFile(const std::string& name) const {
  if (::unlinkat(fd_, name.c_str(), 0) != 0 && errno != ENOENT)
    fail(errno, "Cannot remove \"" + shown_ + "/" + name + "\"");
}

void FolderHandle::removeFolder(const std::string& name) const {
  if (!singleName(name)) throw rtl::EOSError("Not a plain folder name: \"" + name + "\"");
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  // A file or link under this name is simply unlinked, so a link's target is not emptied.
  if (!S_ISDIR(st.st_mode)) return removeFile(name);
  // child refuses links, so one put in place after the test above makes this throw instead of
  // emptying the target.
  child(name, false).empty();
  if (::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
    fail(errno, "Cannot remove \"" + shown_ + "/" + name + "\"");
}

// Does nothing, without an error, when the name is missing, is no folder or still has something
// inside.
void FolderHandle::removeEmptyFolder(const std::string& name) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return;
  ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR);  // fails, as wanted, while something is inside
}

// The folder itself stays, and so does the handle.
void FolderHandle::empty() const { emptyFolder(fd_); }

void FolderHandle::removeIfEmpty(const std::string& path) {
  ::unlinkat(AT_FDCWD, withoutTrailingSlash(path).c_str(), AT_REMOVEDIR);  // ENOTDIR for a link, ENOTEMPTY
}

// True when there was nothing to remove or the folder is gone afterwards; a file or a link gives
// false and stays. Failures inside the tree are thrown, not returned, and may leave it half
// emptied.
bool FolderHandle::removeTree(const std::string& path) {
  const std::string clean = withoutTrailingSlash(path);
  struct stat st {};
  if (::lstat(clean.c_str(), &st) != 0) return true;
  if (!S_ISDIR(st.st_mode)) return false;
  const int fd = ::open(clean.c_str(), kFolderFlags);
  if (fd < 0) return false;
  try {
    emptyFolder(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  // A link put in the folder's place meanwhile makes this fail (ENOTDIR) instead of reaching its target.
  return ::unlinkat(AT_FDCWD, clean.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

}  // namespace pf::os
