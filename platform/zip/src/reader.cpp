#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>
#include <system_error>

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

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string withSlash(std::string dir) {
  if (dir.empty()) dir = ".";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// Files and folders written by one extraction, so that a failure can take them back. Every member is
// first written to a hidden temporary file beside its final name and renamed only when all succeeded.
class Extraction {
public:
  explicit Extraction(const std::string& archive) : archive_(archive) {}
  // Folders from this one down are checked for symbolic links (the levels above are the caller's).
  void setRoot(const std::string& root) {
    root_ = root;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  }
  ~Extraction() { rollback(); }

  // mkdir -p of dir, remembering what it created.
  void makeDirs(const std::string& dir) {
    std::string path;
    for (std::size_t i = 0; i <= dir.size(); ++i) {
      if ((i == dir.size() || dir[i] == '/') && !path.empty() && path != "/" && insideRoot(path) &&
          isSymbolicLink(path))
        throw EZipUnsafeEntry("The folder \"" + path + "\" is a symbolic link; nothing is extracted through it");
      if ((i == dir.size() || dir[i] == '/') && !path.empty() && !isDirectory(path)) {
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
          throw EZipError("Cannot create the folder \"" + path + "\": " + osText(errno));
        createdDirs_.push_back(path);
      }
      if (i < dir.size()) path += dir[i];
    }
  }

  void writeMember(zip_t* za, zip_uint64_t index, const std::string& member, const std::string& finalPath) {
    makeDirs(finalPath.substr(0, finalPath.rfind('/')));
    const std::size_t slash = finalPath.rfind('/');
    std::string temp = finalPath.substr(0, slash + 1) + "." + finalPath.substr(slash + 1) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EZipError("Cannot create \"" + finalPath + "\": " + osText(errno));
    pending_.push_back({temp, finalPath});
    ::fchmod(fd, 0644);

    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) {
      ::close(fd);
      throw EZipError(memberError(member, zip_error_strerror(zip_get_error(za))));
    }
    std::vector<char> block(kBlockSize);
    std::string failure;
    for (;;) {
      zip_int64_t n = zip_fread(zf, block.data(), block.size());
      if (n < 0) {
        failure = memberError(member, zip_error_strerror(zip_file_get_error(zf)));
        break;
      }
      if (n == 0) break;
      if (!writeAll(fd, block.data(), static_cast<std::size_t>(n))) {
        failure = "Cannot write \"" + finalPath + "\": " + osText(errno);
        break;
      }
    }
    zip_fclose(zf);
    if (::close(fd) != 0 && failure.empty()) failure = "Cannot write \"" + finalPath + "\": " + osText(errno);
    if (!failure.empty()) throw EZipError(failure);
  }

  // Puts every written file in place; after this nothing is taken back.
  std::vector<std::string> commit() {
    std::vector<std::string> written;
    for (const auto& [temp, finalPath] : pending_) {
      if (::rename(temp.c_str(), finalPath.c_str()) != 0)
        throw EZipError("Cannot write \"" + finalPath + "\": " + osText(errno));
      renamed_.push_back(finalPath);
      written.push_back(finalPath);
    }
    renamed_.clear();
    pending_.clear();
    createdDirs_.clear();
    return written;
  }

private:
  struct Pending {
    std::string temp;
    std::string finalPath;
  };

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

  std::string memberError(const std::string& member, const std::string& why) const {
    return "Cannot read \"" + member + "\" from the zip archive \"" + archive_ + "\": " + why;
  }

  void rollback() {
    for (const std::string& f : renamed_) ::unlink(f.c_str());
    for (const Pending& p : pending_) ::unlink(p.temp.c_str());
    for (auto it = createdDirs_.rbegin(); it != createdDirs_.rend(); ++it) ::rmdir(it->c_str());
  }

  bool insideRoot(const std::string& path) const {
    return !root_.empty() && path.compare(0, root_.size(), root_) == 0 &&
           (path.size() == root_.size() || path[root_.size()] == '/');
  }

  std::string archive_;
  std::string root_;
  std::vector<std::string> renamed_;
  std::vector<Pending> pending_;
  std::vector<std::string> createdDirs_;
};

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

  void requireOpen() const {
    if (!archive) throw EZipError(error.empty() ? "No zip archive is open" : error);
  }
};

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
      d_->error = "Cannot open the zip archive \"" + path + "\": " + libzipText(code);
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

std::string ZipReader::extract(const std::string& name, const std::string& destDir) {
  d_->requireOpen();
  const std::optional<zip_uint64_t> index = d_->find(name);
  if (!index) throw EZipError("The zip archive \"" + d_->path + "\" has no entry \"" + name + "\"");
  const detail::EntryPath entry = d_->safePath(*index);
  const std::string target = withSlash(destDir) + entry.relative;
  Extraction extraction(d_->path);
  extraction.setRoot(withSlash(destDir));
  if (entry.relative.empty() || entry.relative.back() == '/') {
    extraction.makeDirs(target);
    extraction.commit();
    return target;
  }
  extraction.writeMember(d_->archive, *index, d_->names[*index], target);
  extraction.commit();
  return target;
}

std::vector<std::string> ZipReader::extractAll(const std::string& destDir) {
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

  const std::string root = withSlash(destDir);
  Extraction extraction(d_->path);
  extraction.setRoot(root);
  extraction.makeDirs(root);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& relative = paths[i].relative;
    if (relative.empty()) continue;
    if (relative.back() == '/')
      extraction.makeDirs(root + relative);
    else
      extraction.writeMember(d_->archive, i, d_->names[i], root + relative);
  }
  return extraction.commit();
}

}  // namespace pf::zip
