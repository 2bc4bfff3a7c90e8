#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <cstdint>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "entry_path.h"
#include "pf/rtl/strings.h"
#include "pf/zip/zip.h"

namespace pf::zip {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::string osText(int err) { return std::system_category().message(err); }

std::string libzipText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The first member name an archive gives twice, as its central directory spells it; nothing when each is given once.
// Read without the consistency check, which refuses such an archive before its names can be read.
std::optional<std::string> twiceNamedMember(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) return std::nullopt;
  std::optional<std::string> twice;
  std::unordered_set<std::string> seen;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && !twice; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name && !seen.insert(name).second) twice = name;
  }
  zip_discard(archive);
  return twice;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withSlash(std::string dir) {
  if (dir.empty()) dir = ".";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// A name for a member's temporary file that no other writer picks.
std::string temporaryName(const std::string& finalName) {
  static unsigned counter = 0;
  const std::uint64_t r = (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++counter * 2654435761u) ^
                          static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&finalName));
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  std::uint64_t v = r;
  for (int i = 0; i < 8; ++i, v /= 36) tail += digits[v % 36];
  return "." + finalName + "." + tail;
}

// Files and folders written by one extraction, so that a failure can take them back. Everything is done
// relative to the open target folder, and no folder below it is entered through a symbolic link. Every member
// is first written to a hidden temporary file beside its final name and renamed only when all succeeded.
class Extraction {
public:
  Extraction(const std::string& archive, const os::FolderHandle& root, std::uint64_t maxTotalBytes)
      : archive_(archive), root_(root), maxTotal_(maxTotalBytes) {}
  ~Extraction() { rollback(); }

  // mkdir -p of a folder below the root ('/'-separated, relative); returns the open folder (owned by the
  // caller) or -1 for the root itself.
  int makeDirs(const std::string& relative) {
    int current = -1;
    std::string sofar;
    std::size_t start = 0;
    while (start < relative.size()) {
      std::size_t slash = relative.find('/', start);
      if (slash == std::string::npos) slash = relative.size();
      const std::string part = relative.substr(start, slash - start);
      start = slash + 1;
      if (part.empty()) continue;
      sofar += (sofar.empty() ? "" : "/") + part;
      const int parent = current < 0 ? root_.fd() : current;
      int next = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0 && errno == ENOENT) {
        if (::mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) {
          const int err = errno;
          closeIf(current);
          throw EZipWriteError("Cannot create the folder \"" + shown(sofar) + "\": " + osText(err), err);
        }
        createdDirs_.push_back(sofar);
        next = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      if (next < 0) {
        const int err = errno;
        closeIf(current);
        if (err == ELOOP || err == ENOTDIR)
          throw EZipUnsafeEntry("The folder \"" + shown(sofar) +
                                "\" is a symbolic link or a file; nothing is extracted through it");
        throw EZipError("Cannot open the folder \"" + shown(sofar) + "\": " + osText(err));
      }
      closeIf(current);
      current = next;
    }
    return current;
  }

  // Writes one member below the root; declaredSize (when known) is the size the archive states for it: a
  // member that inflates beyond it is forged or damaged and is refused as soon as it passes it.
  void writeMember(zip_t* za, zip_uint64_t index, const std::string& member, const std::string& relative,
                   std::optional<std::uint64_t> declaredSize) {
    const std::size_t slash = relative.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const int owned = makeDirs(dir);
    const int dirFd = owned < 0 ? ::dup(root_.fd()) : owned;
    if (dirFd < 0) {
      const int err = errno;
      throw EZipWriteError("Cannot write \"" + shown(relative) + "\": " + osText(err), err);
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = temporaryName(name);
      fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      const int err = errno;
      ::close(dirFd);
      throw EZipWriteError("Cannot create \"" + shown(relative) + "\": " + osText(err), err);
    }
    pending_.push_back({dirFd, temp, name, relative, {}});

    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) {
      ::close(fd);
      throw EZipError(memberError(member, zip_error_strerror(zip_get_error(za))));
    }
    std::vector<char> block(kBlockSize);
    std::string failure;
    int writeErrno = 0;
    bool overLimit = false;
    bool sizeMismatch = false;
    std::uint64_t memberBytes = 0;
    for (;;) {
      zip_int64_t n = zip_fread(zf, block.data(), block.size());
      if (n < 0) {
        failure = memberError(member, zip_error_strerror(zip_file_get_error(zf)));
        break;
      }
      if (n == 0) break;
      memberBytes += static_cast<std::uint64_t>(n);
      totalBytes_ += static_cast<std::uint64_t>(n);
      if (declaredSize && memberBytes > *declaredSize) {
        failure = "The member \"" + member + "\" of the zip archive \"" + archive_ + "\" holds more than the " +
                  std::to_string(*declaredSize) + " bytes its header states";
        sizeMismatch = true;
        break;
      }
      if (maxTotal_ > 0 && totalBytes_ > maxTotal_) {
        failure = "Extracting the zip archive \"" + archive_ + "\" would write more than " +
                  std::to_string(maxTotal_) + " bytes (at the member \"" + member + "\")";
        overLimit = true;
        break;
      }
      if (!writeAll(fd, block.data(), static_cast<std::size_t>(n))) {
        writeErrno = errno;
        failure = "Cannot write \"" + shown(relative) + "\": " + osText(writeErrno);
        break;
      }
    }
    zip_fclose(zf);
    // What was written, as the descriptor it went through states it: the name must still lead to this after the
    // rename.
    struct stat st {};
    if (failure.empty() && ::fstat(fd, &st) != 0) {
      writeErrno = errno;
      failure = "Cannot write \"" + shown(relative) + "\": " + osText(writeErrno);
    }
    pending_.back().written = st;
    // A full disk may show only when the file is closed (delayed allocation, network file systems).
    if (::close(fd) != 0 && failure.empty()) {
      writeErrno = errno;
      failure = "Cannot write \"" + shown(relative) + "\": " + osText(writeErrno);
    }
    if (sizeMismatch) throw EZipSizeMismatch(failure, member, *declaredSize);
    if (overLimit) throw EZipLimit(failure);
    if (writeErrno != 0) throw EZipWriteError(failure, writeErrno);
    if (!failure.empty()) throw EZipError(failure);
  }

  // Puts every written file in place; after this nothing is taken back. Returns the relative names, each with the
  // stamp of the file written for it.
  std::vector<ExtractedFile> commit() {
    std::vector<ExtractedFile> written;
    for (Pending& p : pending_) {
      if (::renameat(p.dirFd, p.temp.c_str(), p.dirFd, p.finalName.c_str()) != 0) {
        const int err = errno;
        throw EZipWriteError("Cannot write \"" + shown(p.relative) + "\": " + osText(err), err);
      }
      p.temp.clear();
      written.push_back({p.relative, pin(p)});
    }
    for (Pending& p : pending_) ::close(p.dirFd);
    pending_.clear();
    createdDirs_.clear();
    return written;
  }

private:
  struct Pending {
    int dirFd;
    std::string temp;  // empty once renamed
    std::string finalName;
    std::string relative;
    struct stat written;  // the file as its descriptor stated it before it was closed
  };

  // The stamp of the file now under p's final name, which must be the file written for it: the same device and
  // inode (nothing renamed over it), the same size and modification time (nothing wrote into it after the
  // extraction closed it). The rename itself moves only its change time.
  os::FileStamp pin(const Pending& p) const {
    struct stat st {};
    const bool found = ::fstatat(p.dirFd, p.finalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const struct stat& w = p.written;
    if (!found || !S_ISREG(st.st_mode) || st.st_dev != w.st_dev || st.st_ino != w.st_ino || st.st_size != w.st_size ||
        st.st_mtim.tv_sec != w.st_mtim.tv_sec || st.st_mtim.tv_nsec != w.st_mtim.tv_nsec)
      throw EZipError("The member \"" + p.relative + "\" of the zip archive \"" + archive_ +
                      "\" is not the file the extraction wrote under \"" + shown(p.relative) +
                      "\": it was replaced or changed meanwhile; nothing was extracted");
    return os::stampOf(st);
  }

  static void closeIf(int fd) {
    if (fd >= 0) ::close(fd);
  }

  static bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  std::string shown(const std::string& relative) const { return root_.shownPath() + "/" + relative; }

  std::string memberError(const std::string& member, const std::string& why) const {
    return "Cannot read \"" + member + "\" from the zip archive \"" + archive_ + "\": " + why;
  }

  void rollback() {
    for (const Pending& p : pending_) {
      ::unlinkat(p.dirFd, p.temp.empty() ? p.finalName.c_str() : p.temp.c_str(), 0);
      ::close(p.dirFd);
    }
    for (auto it = createdDirs_.rbegin(); it != createdDirs_.rend(); ++it)
      ::unlinkat(root_.fd(), it->c_str(), AT_REMOVEDIR);
  }

  std::string archive_;
  const os::FolderHandle& root_;
  std::uint64_t maxTotal_ = 0;
  std::uint64_t totalBytes_ = 0;
  std::vector<Pending> pending_;
  std::vector<std::string> createdDirs_;
};

os::FolderHandle openTarget(const std::string& destDir) {
  try {
    return os::FolderHandle::open(destDir.empty() ? std::string(".") : destDir, true);
  } catch (const rtl::EOSError& e) {
    if (e.errorCode() == ELOOP || e.errorCode() == ENOTDIR) throw EZipUnsafeEntry(e.message());
    throw EZipError(e.message());
  }
}

}  // namespace

struct ZipReader::Impl {
  zip_t* archive = nullptr;
  std::string path;
  std::string error;
  std::vector<std::string> names;  // normalised, by index

  bool isSymlink(zip_uint64_t index) const {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
  }

  detail::EntryPath safePath(zip_uint64_t index) const {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    const std::string rawName = raw ? raw : "";
    detail::EntryPath path = detail::checkEntryPath(rawName, isSymlink(index));
    if (!path.unsafeReason.empty())
      throw EZipUnsafeEntry("Unsafe entry \"" + rawName + "\" in the zip archive \"" + this->path +
                            "\": " + path.unsafeReason + "; nothing was extracted");
    return path;
  }

  std::optional<zip_uint64_t> find(const std::string& name) const {
    const std::string wanted = detail::normaliseName(name);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == wanted) return i;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (rtl::sameText(names[i], wanted)) return i;
    return std::nullopt;
  }

  std::optional<std::uint64_t> declaredSize(zip_uint64_t index) const;

  void requireOpen() const {
    if (!archive) throw EZipError(error.empty() ? "No zip archive is open" : error);
  }
};

bool EZipWriteError::diskFull() const { return errorCode_ == ENOSPC || errorCode_ == EDQUOT; }

bool isZipFile(const std::string& path) {
  ZipReader reader;
  return reader.open(path);
}

ZipReader::ZipReader() : d_(std::make_unique<Impl>()) {}

ZipReader::~ZipReader() { close(); }

bool ZipReader::open(const std::string& path) {
  close();
  d_->path = path;
  d_->error.clear();
  if (!isDirectory(path)) {
    int code = 0;
    d_->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!d_->archive) {
      // The library's words for a name given twice ("File already exists") read as a file on disk in the way.
      const std::optional<std::string> twice = code == ZIP_ER_EXISTS ? twiceNamedMember(path) : std::nullopt;
      d_->error = "Cannot open the zip archive \"" + path + "\": " +
                  (twice ? "it names the member \"" + *twice + "\" twice" : libzipText(code));
      return false;
    }
  } else {
    d_->error = "Cannot open the zip archive \"" + path + "\": it is a folder";
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(d_->archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(d_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    d_->names.push_back(detail::normaliseName(name ? name : ""));
  }
  return true;
}

void ZipReader::close() {
  if (d_->archive) zip_discard(d_->archive);
  d_->archive = nullptr;
  d_->names.clear();
}

bool ZipReader::isOpen() const { return d_->archive != nullptr; }

const std::string& ZipReader::errorText() const { return d_->error; }

std::vector<std::string> ZipReader::entryNames() const { return d_->names; }

std::vector<EntryInfo> ZipReader::entries() const {
  std::vector<EntryInfo> out;
  if (!d_->archive) return out;
  for (std::size_t i = 0; i < d_->names.size(); ++i) {
    EntryInfo e;
    e.name = d_->names[i];
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d_->archive, i, 0, &st) == 0) {
      if (st.valid & ZIP_STAT_SIZE) e.size = st.size;
      if (st.valid & ZIP_STAT_COMP_SIZE) e.compressedSize = st.comp_size;
      if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) e.encrypted = st.encryption_method != ZIP_EM_NONE;
    }
    out.push_back(std::move(e));
  }
  return out;
}

bool ZipReader::hasEntry(const std::string& name) const { return d_->find(name).has_value(); }

std::optional<std::uint64_t> ZipReader::Impl::declaredSize(zip_uint64_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) return st.size;
  return std::nullopt;
}

// Runs an extraction into the folder at destDir, made when missing and removed again when the extraction fails
// and leaves it empty.
template <typename Fn>
auto intoFolderAt(const std::string& destDir, Fn&& extractInto) {
  const bool existed = isDirectory(destDir.empty() ? std::string(".") : destDir);
  const os::FolderHandle folder = openTarget(destDir);
  try {
    return extractInto(folder);
  } catch (...) {
    if (!existed) os::FolderHandle::removeIfEmpty(destDir);
    throw;
  }
}

std::string ZipReader::extract(const std::string& name, const std::string& destDir) {
  d_->requireOpen();
  const std::optional<zip_uint64_t> index = d_->find(name);
  if (!index) throw EZipError("The zip archive \"" + d_->path + "\" has no entry \"" + name + "\"");
  d_->safePath(*index);  // an unsafe member is refused before the folder is made
  return withSlash(destDir) + intoFolderAt(destDir, [&](const os::FolderHandle& f) { return extractAt(f, name); });
}

std::string ZipReader::extractAt(const os::FolderHandle& folder, const std::string& name, std::uint64_t maxBytes) {
  return extractPinnedAt(folder, name, maxBytes).name;
}

ExtractedFile ZipReader::extractPinnedAt(const os::FolderHandle& folder, const std::string& name,
                                         std::uint64_t maxBytes) {
  d_->requireOpen();
  const std::optional<zip_uint64_t> index = d_->find(name);
  if (!index) throw EZipError("The zip archive \"" + d_->path + "\" has no entry \"" + name + "\"");
  const detail::EntryPath entry = d_->safePath(*index);
  Extraction extraction(d_->path, folder, maxBytes);
  if (entry.relative.empty() || entry.relative.back() == '/') {
    const int fd = extraction.makeDirs(entry.relative);
    if (fd >= 0) ::close(fd);
    extraction.commit();
    return {entry.relative, {}};
  }
  extraction.writeMember(d_->archive, *index, d_->names[*index], entry.relative, d_->declaredSize(*index));
  std::vector<ExtractedFile> written = extraction.commit();
  return written.front();
}

std::vector<std::string> ZipReader::extractAll(const std::string& destDir) {
  d_->requireOpen();
  for (std::size_t i = 0; i < d_->names.size(); ++i) d_->safePath(i);  // refused before the folder is made
  std::vector<std::string> written =
      intoFolderAt(destDir, [&](const os::FolderHandle& f) { return extractAllAt(f); });
  for (std::string& w : written) w = withSlash(destDir) + w;
  return written;
}

std::vector<std::string> ZipReader::extractAllAt(const os::FolderHandle& folder, std::uint64_t maxTotalBytes) {
  std::vector<std::string> names;
  for (ExtractedFile& f : extractAllPinnedAt(folder, maxTotalBytes)) names.push_back(std::move(f.name));
  return names;
}

std::vector<ExtractedFile> ZipReader::extractAllPinnedAt(const os::FolderHandle& folder, std::uint64_t maxTotalBytes) {
  d_->requireOpen();
  std::vector<detail::EntryPath> paths;
  for (std::size_t i = 0; i < d_->names.size(); ++i) paths.push_back(d_->safePath(i));

  // A name that is a file and also the folder of another member (or twice a file) cannot be laid out.
  std::vector<std::string> files, folders;
  for (const auto& p : paths) {
    if (p.relative.empty()) continue;
    std::string rel = p.relative;
    if (rel.back() != '/') files.push_back(rel);
    for (std::size_t k = rel.find('/'); k != std::string::npos; k = rel.find('/', k + 1))
      folders.push_back(rel.substr(0, k));
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if ((i + 1 < files.size() && files[i] == files[i + 1]) ||
        std::binary_search(folders.begin(), folders.end(), files[i]))
      throw EZipUnsafeEntry("The zip archive \"" + d_->path + "\" holds \"" + files[i] +
                            "\" twice or as a file and a folder; nothing was extracted");
  }

  Extraction extraction(d_->path, folder, maxTotalBytes);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& relative = paths[i].relative;
    if (relative.empty()) continue;
    if (relative.back() == '/') {
      const int fd = extraction.makeDirs(relative);
      if (fd >= 0) ::close(fd);
    } else {
      extraction.writeMember(d_->archive, i, d_->names[i], relative, d_->declaredSize(i));
    }
  }
  return extraction.commit();
}

}  // namespace pf::zip
