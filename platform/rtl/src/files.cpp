/*
 * Gives file access for paths that may be written in Windows style with any letter case. Functions
 * that touch the disk pass their path through resolveCase, which maps separators and drive letters
 * with nativePath and then looks for existing entries differing only in case. The drive root is
 * the one piece of shared state and sits behind a mutex. Whole-file writes go through
 * AtomicFileWriter, which fills a temporary file and renames it over the target, and the text
 * functions add encoding and line breaks on top. Queries and simple operations report failure by
 * their result, while reading and writing contents throws.
 */
#include "pf/rtl/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

// Kept inside functions so that mutex and value are built at first use and also work when called
// from the initialisers of other static objects.
std::mutex& rootMutex() {
  static std::mutex m;
  return m;
}
std::string& rootValue() {
  static std::string r;
  return r;
}

bool isDelim(char c) { return c == '/' || c == '\\'; }

bool exists(const std::string& p) {
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat(p.c_str(), &st) == 0;
}

std::vector<std::string> readDir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  // A directory that cannot be opened looks the same as an empty one to the callers.
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  // readdir promises no order. Sorting makes listings repeatable and fixes which name resolveCase
  // picks.
  std::sort(names.begin(), names.end());
  return names;
}

void writeAll(int fd, std::string_view data, const std::string& path) {
  std::size_t done = 0;
  while (done < data.size()) {
    // write may accept only part of the data, so the loop goes on from what was taken; a call
    // interrupted by a signal is simply repeated.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is copied first because later calls, such as the ones that build the message, may
      // change it.
      int err = errno;
      throw EFCreateError(path, osErrorText(err), err);
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string_view asView(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

}  // namespace

void setDriveRoot(const std::string& dir) {
  std::lock_guard lock(rootMutex());
  // Trailing separators go, since nativePath puts its own slash between root and drive.
  rootValue() = excludeTrailingPathDelimiter(dir);
}

std::string driveRoot() {
  std::lock_guard lock(rootMutex());
  // The copy for the caller is made while the lock is still held, so a concurrent setDriveRoot
  // cannot change it halfway.
  return rootValue();
}

// With root "/data", "C:\Docs\a.txt" becomes "/data/drive_c/Docs/a.txt". Without a root the result
// is the relative "drive_c/Docs/a.txt".
std::string nativePath(std::string_view p) {
  std::string r(p);
  std::replace(r.begin(), r.end(), '\\', '/');
  if (r.size() >= 2 && r[1] == ':' && ((r[0] >= 'a' && r[0] <= 'z') || (r[0] >= 'A' && r[0] <= 'Z'))) {
    // Slashes after the colon are dropped, so "C:a.txt" and "C:\a.txt" name the same file; there
    // is no current directory per drive.
    std::string rest = r.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    std::string root = driveRoot();
    std::string drive = std::string("drive_") + static_cast<char>(std::tolower(static_cast<unsigned char>(r[0])));
    r = (root.empty() ? drive : root + "/" + drive) + (rest.empty() ? "" : "/" + rest);
  }
  return r;
}

// Walks the path from the left and corrects each part against the disk. If "/srv/data" exists,
// "/srv/DATA/new.txt" gives "/srv/data/new.txt", so the result also suits a file that is yet to be
// created.
std::string resolveCase(std::string_view p) {
  std::string path = nativePath(p);
  // An exact match needs no directory listing, and it wins over entries that differ in case.
  if (path.empty() || exists(path)) return path;
  bool absolute = path.front() == '/';
  std::vector<std::string> parts = splitString(path, '/');
  std::string current = absolute ? "/" : "";
  bool resolving = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string candidate = current.empty() ? part : (current.back() == '/' ? current + part : current + "/" + part);
    // The directory is read only when the exact name is missing. "." and ".." are kept as they
    // are, for they never appear in readDir's result.
    if (resolving && part != "." && part != ".." && !exists(candidate)) {
      std::string match;
      for (const std::string& n : readDir(current))
        if (sameText(n, part)) {
          match = n;  // names are sorted: the first one wins among several
          break;
        }
      if (!match.empty()) candidate = current.empty() ? match : (current.back() == '/' ? current + match : current + "/" + match);
      else resolving = false;
    }
    current = candidate;
  }
  // Splitting lost the trailing slash, so it is put back.
  if (path.size() > 1 && path.back() == '/') current += '/';
  return current;
}

std::string extractFilePath(std::string_view p) {
  // The separator stays at the end of the result, unlike in extractFileDir, so a file name can be
  // appended directly.
  std::size_t i = p.find_last_of("/\\");
  return i == std::string_view::npos ? std::string() : std::string(p.substr(0, i + 1));
}

std::string extractFileDir(std::string_view p) {
  std::size_t i = p.find_last_of("/\\");
  if (i == std::string_view::npos) return {};
  // For "/a.txt" the directory is the root itself; cutting at the separator would give an empty
  // string, which elsewhere means the current directory.
  if (i == 0) return "/";
  return std::string(p.substr(0, i));
}

std::string extractFileName(std::string_view p) {
  std::size_t i = p.find_last_of("/\\");
  return std::string(i == std::string_view::npos ? p : p.substr(i + 1));
}

std::string extractFileExt(std::string_view p) {
  // The directory is removed first so that a dot in "a.b/c" is not taken for an extension. The
  // result includes the dot, and ".profile" counts as extension entirely.
  std::string name = extractFileName(p);
  std::size_t i = name.rfind('.');
  return i == std::string::npos ? std::string() : name.substr(i);
}

std::string changeFileExt(std::string_view p, std::string_view ext) {
  std::string name = extractFileName(p);
  std::size_t i = name.rfind('.');
  // The name is the tail of p, so the length difference gives the directory with its separators
  // unchanged. "a/b.txt" with ".bak" gives "a/b.bak"; ext brings its own dot, and an empty ext
  // removes the old one.
  std::string dir = std::string(p.substr(0, p.size() - name.size()));
  return dir + (i == std::string::npos ? name : name.substr(0, i)) + std::string(ext);
}

std::string includeTrailingPathDelimiter(std::string_view p) {
  std::string r(p);
  if (r.empty() || !isDelim(r.back())) r.push_back('/');
  return r;
}

std::string excludeTrailingPathDelimiter(std::string_view p) {
  std::string r(p);
  while (r.size() > 1 && isDelim(r.back())) r.pop_back();
  return r;
}

std::string combinePath(std::string_view dir, std::string_view name) {
  // Checked here because includeTrailingPathDelimiter turns an empty string into "/", which would
  // move a relative name to the root.
  if (dir.empty()) return std::string(name);
  std::string d = includeTrailingPathDelimiter(dir);
  std::size_t skip = 0;
  while (skip < name.size() && isDelim(name[skip])) ++skip;
  // Leading separators of name are skipped, so "/a" and "/b" combine to "/a/b".
  return d + std::string(name.substr(skip));
}

bool isAbsolutePath(std::string_view p) {
  // A drive path counts as absolute only when the drive root set by setDriveRoot makes it begin
  // with '/'.
  std::string n = nativePath(p);
  return !n.empty() && n.front() == '/';
}

bool hasSeparator(std::string_view p) { return p.find_first_of("/\\") != std::string_view::npos; }

// Works on the text alone, apart from asking for the current directory: "/a/./b/../c/" becomes
// "/a/c/". Symbolic links are not followed, so ".." removes the part written before it.
std::string expandFileName(std::string_view p) {
  std::string path = nativePath(p);
  if (path.empty() || path.front() != '/') {
    char buf[4096];
    std::string cwd = ::getcwd(buf, sizeof buf) ? buf : ".";
    path = cwd + "/" + path;
  }
  std::vector<std::string> out;
  for (const std::string& part : splitString(path, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to remove, so a surplus ".." is ignored.
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string r;
  for (const auto& s : out) r += "/" + s;
  if (r.empty()) r = "/";
  if (path.size() > 1 && path.back() == '/' && r != "/") r += "/";
  return r;
}

bool fileExists(std::string_view p) {
  struct stat st;
  // stat follows links, so a link counts by its target. Anything that is not a directory, such as
  // a device, passes as a file.
  return ::stat(resolveCase(p).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(std::string_view p) {
  struct stat st;
  return ::stat(resolveCase(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDir(std::string_view p) { return ::mkdir(resolveCase(p).c_str(), 0777) == 0; }

bool forceDirectories(std::string_view p) {
  std::string path = excludeTrailingPathDelimiter(resolveCase(p));
  if (path.empty()) return false;
  std::string current;
  // Visits each prefix that ends before a slash, then the whole path: for "/a/b" first "/a", then
  // "/a/b". The test i > 0 avoids an empty prefix for the leading slash.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      current = path.substr(0, i);
      struct stat st;
      if (::stat(current.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return false;
      } else if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) {
        // EEXIST does not lead here, because another process may create the directory between the
        // stat and the mkdir.
        return false;
      }
    }
  }
  return true;
}

bool removeDir(std::string_view p) { return ::rmdir(resolveCase(p).c_str()) == 0; }

bool removeTree(std::string_view p) {
  std::string path = resolveCase(p);
  struct stat st;
  // With lstat a symbolic link to a directory is unlinked as an entry, and the tree it points to
  // stays.
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  bool ok = true;
  // The recursive call stands before && so that the remaining entries are still removed after one
  // has failed.
  for (const std::string& n : readDir(path)) ok = removeTree(path + "/" + n) && ok;
  return ::rmdir(path.c_str()) == 0 && ok;
}

bool deleteFile(std::string_view p) {
  std::string path = resolveCase(p);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool renameFile(std::string_view from, std::string_view to) {
  std::string src = resolveCase(from), dst = resolveCase(to);
  // rename would silently replace an existing target, so it is refused beforehand.
  if (exists(dst)) return false;
  return ::rename(src.c_str(), dst.c_str()) == 0;
}

bool copyFile(std::string_view from, std::string_view to, bool failIfExists) {
  std::string dst = resolveCase(to);
  if (failIfExists && exists(dst)) return false;
  // The contents pass through memory and replace the target in one step. Permissions come from the
  // replaced file or the defaults, not from the source.
  try {
    Bytes data = readAllBytes(from);
    writeAtomically(dst, data);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::int64_t fileSize(std::string_view p) {
  struct stat st;
  if (::stat(resolveCase(p).c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::optional<DateTime> fileModified(std::string_view p) {
  struct stat st;
  if (::stat(resolveCase(p).c_str(), &st) != 0) return std::nullopt;
  struct tm local {};
  time_t t = st.st_mtim.tv_sec;
  localtime_r(&t, &local);
  // The result is local wall time: the zone offset, which includes summer time, is added to the
  // epoch seconds. With an offset of 3600, time 0 gives 3600000 ms, or 01:00 on 1970-01-01.
  std::int64_t ms = (static_cast<std::int64_t>(t) + local.tm_gmtoff) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return incMilliSecond(unixToDateTime(0), ms);
}

bool canOpenForRead(std::string_view p) {
  int fd = ::open(resolveCase(p).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool matchesMask(std::string_view name, std::string_view mask) {
  // Comparing code points makes '?' stand for one character rather than one byte. "*.*" has no
  // special meaning and needs a real dot.
  std::u32string n = utf8::toUtf32(ansiUpperCase(name)), m = utf8::toUtf32(ansiUpperCase(mask));
  // Iterative glob with backtracking on the last '*'.
  std::size_t i = 0, j = 0, star = std::u32string::npos, mark = 0;
  while (i < n.size()) {
    if (j < m.size() && (m[j] == U'?' || m[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < m.size() && m[j] == U'*') {
      star = j++;
      mark = i;
    } else if (star != std::u32string::npos) {
      // Mismatch: let the last '*' swallow one more character and try again after it. For "aab"
      // and "*ab" the second 'a' fails against 'b', the star takes the first 'a', and the rest
      // matches.
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == U'*') ++j;
  return j == m.size();
}

std::vector<std::string> listFiles(std::string_view dir, std::string_view mask, ListOptions options) {
  std::string d = resolveCase(dir);
  std::vector<std::string> r;
  for (const std::string& n : readDir(d)) {
    if (options.skipDotNames && n.front() == '.') continue;
    struct stat st;
    // A link whose target is missing fails the stat and is listed as a file. The result holds bare
    // names in readDir's sorted order.
    bool isDir = ::stat((d.empty() ? n : d + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if ((isDir && options.skipDirs) || (!isDir && options.skipFiles)) continue;
    if (matchesMask(n, mask)) r.push_back(n);
  }
  return r;
}

Bytes readAllBytes(std::string_view p) {
  std::string s = readFileString(p);
  return Bytes(s.begin(), s.end());
}

std::string readFileString(std::string_view p) {
  std::string path = resolveCase(p);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    throw EFOpenError(std::string(p), osErrorText(err), err);
  }
  std::string data;
  char buf[65536];
  // Reads until the end is reported instead of trusting a size, so files that grow or report size
  // zero are read as well.
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw EFOpenError(std::string(p), osErrorText(err), err);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

void writeAllBytes(std::string_view p, std::string_view data) {
  // Whole or not at all: a full disk midway leaves the file that was there.
  writeAtomically(p, data);
}

void writeAllBytes(std::string_view p, const Bytes& data) { writeAllBytes(p, asView(data)); }

bool createFileExclusive(std::string_view p, std::string_view data) {
  std::string path = resolveCase(p);
  // O_EXCL makes the check and the creation a single step in the kernel, so of several callers
  // only one gets true.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    if (err == EEXIST) return false;
    throw EFCreateError(std::string(p), osErrorText(err), err);
  }
  try {
    writeAll(fd, data, std::string(p));
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    // The half-written file is closed and deleted before the error goes on, which leaves the name
    // free for another attempt.
    throw;
  }
  ::close(fd);
  return true;
}

FileReader::FileReader(std::string_view p) : given_(p) {
  fd_ = ::open(resolveCase(p).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    int err = errno;
    // The destructor does not run for an object whose constructor throws, so the descriptor has to
    // be closed here.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw EFOpenError(given_, osErrorText(err), err);
  }
  // Taken once at opening; later growth of the file does not change it.
  size_ = static_cast<std::uint64_t>(st.st_size);
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns fewer than n bytes only at the end of the file, so callers need no loop of their own.
std::size_t FileReader::read(void* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd_, static_cast<char*>(data) + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      throw EFOpenError(given_, osErrorText(err), err);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void AtomicFileWriter::createTemporary() {
  dir_ = extractFileDir(path_);
  // The temporary lies beside the target because rename works only within one file system.
  // "/a/b.txt" gives "/a/.b.txt." with six characters that mkstemp fills in, changing tmp_ in
  // place.
  tmp_ = (dir_.empty() ? std::string() : dir_ + "/") + "." + extractFileName(path_) + ".XXXXXX";
  fd_ = ::mkstemp(tmp_.data());  // 0600 from the start: nobody else reads it while it fills
  if (fd_ < 0) {
    int err = errno;
    throw EFCreateError(given_, osErrorText(err), err);
  }
}

AtomicFileWriter::AtomicFileWriter(std::string_view p) : given_(p), path_(resolveCase(p)) {
  createTemporary();
  // Keep the permissions of the file being replaced; new files get the usual 0666 minus umask.
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    ::fchmod(fd_, st.st_mode & 07777);
  } else {
    // umask can be read only by setting it, so the old value is put back at once. With a mask of
    // 022 new files get 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
}

AtomicFileWriter::AtomicFileWriter(std::string_view p, unsigned mode) : given_(p), path_(resolveCase(p)) {
  // fchmod takes no account of the umask, so the requested mode applies exactly.
  createTemporary();
  ::fchmod(fd_, static_cast<mode_t>(mode & 07777));
}

AtomicFileWriter::~AtomicFileWriter() {
  // An open descriptor here means commit did not get through; the temporary is discarded and the
  // target keeps its old contents.
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(tmp_.c_str());
  }
}

void AtomicFileWriter::write(const void* data, std::size_t size) {
  if (fd_ < 0) throw EFCreateError(given_, osErrorText(EBADF), EBADF);
  writeAll(fd_, std::string_view(static_cast<const char*>(data), size), given_);
}

// The order matters: data is flushed before the rename, so the target name does not point to
// contents still missing from disk after a crash, and the directory is flushed last to make the
// rename itself last.
void AtomicFileWriter::commit() {
  if (fd_ < 0) throw EFCreateError(given_, osErrorText(EBADF), EBADF);
  if (::fsync(fd_) != 0) {
    int err = errno;
    // The descriptor stays open here, so the destructor still removes the temporary.
    throw EFCreateError(given_, osErrorText(err), err);
  }
  const int closed = ::close(fd_);
  const int closeErr = errno;
  // Cleared before any later throw so that the destructor does not close the number twice; from
  // here on commit must unlink the temporary itself.
  fd_ = -1;
  // On Linux an interrupted close has released the descriptor already, so EINTR is no failure.
  if (closed != 0 && closeErr != EINTR) {
    ::unlink(tmp_.c_str());
    throw EFCreateError(given_, osErrorText(closeErr), closeErr);
  }
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp_.c_str());
    throw EFCreateError(given_, osErrorText(err), err);
  }
  int dfd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the new file is already in place, so a failure here is not reported.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void writeAtomically(std::string_view p, std::string_view data) {
  // If write or commit throws, the destructor of w cleans up.
  AtomicFileWriter w(p);
  w.write(data.data(), data.size());
  w.commit();
}

void writeAtomically(std::string_view p, const Bytes& data) { writeAtomically(p, asView(data)); }

void writeAtomically(std::string_view p, std::string_view data, unsigned mode) {
  AtomicFileWriter w(p, mode);
  w.write(data.data(), data.size());
  w.commit();
}

std::string readTextFile(std::string_view p, Encoding* detected) { return decodeText(readFileString(p), detected); }

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t i = 0, start = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF counts as one break, while a lone CR or LF is a break of its own. "a\r\n\nb\n" gives
      // "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Text after the last break is a line; a break at the very end adds no empty one.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> readTextLines(std::string_view p) { return splitLines(readTextFile(p)); }

void writeTextFile(std::string_view p, std::string_view text, Encoding encoding, std::string_view lineBreak) {
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // Breaks are unified before encoding, so that in UTF-16 they are converted like other
      // characters.
      normalised.append(lineBreak);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised.push_back(c);
    }
  }
  writeAtomically(p, encodeText(normalised, encoding));
}

void appendText(std::string_view p, std::string_view text) {
  std::string path = resolveCase(p);
  // O_APPEND places each write at the current end, even when another process has extended the
  // file. The bytes go out as given, without change of encoding or line breaks.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    throw EFCreateError(std::string(p), osErrorText(err), err);
  }
  try {
    writeAll(fd, text, std::string(p));
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

}  // namespace pf::rtl
