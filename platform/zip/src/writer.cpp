#include <sys/stat.h>
#include <zip.h>

#include <deque>

#include "pf/zip/zip.h"

namespace pf::zip {

struct ZipWriter::Impl {
  zip_t* archive = nullptr;
  std::string path;
  std::deque<std::string> buffers;  // libzip reads the member data only when the archive is closed

  [[noreturn]] void fail(const std::string& what) const {
    throw EZipError(what + " in the zip archive \"" + path + "\": " + zip_error_strerror(zip_get_error(archive)));
  }

  zip_int64_t addBytes(const std::string& name, std::string_view bytes) {
    if (!archive) throw EZipError("The zip archive \"" + path + "\" is closed");
    buffers.emplace_back(bytes);
    zip_source_t* source = zip_source_buffer(archive, buffers.back().data(), buffers.back().size(), 0);
    if (!source) fail("Cannot add \"" + name + "\"");
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail("Cannot add \"" + name + "\"");
    }
    return index;
  }
};

ZipWriter::ZipWriter(const std::string& path) : d_(std::make_unique<Impl>()) {
  d_->path = path;
  int code = 0;
  d_->archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!d_->archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw EZipError("Cannot create the zip archive \"" + path + "\": " + text);
  }
}

ZipWriter::~ZipWriter() {
  if (d_->archive && zip_close(d_->archive) != 0) zip_discard(d_->archive);
}

void ZipWriter::add(const std::string& name, std::string_view bytes, Method method) {
  zip_int64_t index = d_->addBytes(name, bytes);
  const zip_int32_t compression = method == Method::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(d_->archive, static_cast<zip_uint64_t>(index), compression, 0) != 0)
    d_->fail("Cannot set the compression of \"" + name + "\"");
}

void ZipWriter::addDirectory(const std::string& name) {
  if (!d_->archive) throw EZipError("The zip archive \"" + d_->path + "\" is closed");
  if (zip_dir_add(d_->archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) d_->fail("Cannot add the folder \"" + name + "\"");
}

void ZipWriter::addSymlink(const std::string& name, const std::string& target) {
  zip_int64_t index = d_->addBytes(name, target);
  const zip_uint32_t attributes = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
  if (zip_file_set_external_attributes(d_->archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, attributes) != 0)
    d_->fail("Cannot mark \"" + name + "\" as a link");
}

void ZipWriter::close() {
  if (!d_->archive) return;
  if (zip_close(d_->archive) != 0) {
    std::string text = zip_error_strerror(zip_get_error(d_->archive));
    zip_discard(d_->archive);
    d_->archive = nullptr;
    throw EZipError("Cannot write the zip archive \"" + d_->path + "\": " + text);
  }
  d_->archive = nullptr;
  d_->buffers.clear();
}

}  // namespace pf::zip
