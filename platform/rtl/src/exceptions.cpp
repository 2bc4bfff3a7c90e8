/*
 * Builds the messages of operating system errors: an errno value becomes text, and the error
 * classes put a context or file path before it.
 */
#include "pf/rtl/exceptions.h"

#include <string.h>

namespace pf::rtl {

std::string osErrorText(int err) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  return text ? std::string(text) : std::string("Unknown error ") + std::to_string(err);
}

EOSError EOSError::fromErrno(int err, const std::string& context) {
  std::string text = osErrorText(err);
  // With context "read" and ENOENT the message is "read: " plus the system text; an empty context
  // leaves no stray colon.
  return EOSError(context.empty() ? text : context + ": " + text, err);
}

EFOpenError::EFOpenError(const std::string& path, const std::string& osText, int errorCode)
    : EOSError("Cannot open file \"" + path + "\". " + osText, errorCode) {}

EFCreateError::EFCreateError(const std::string& path, const std::string& osText, int errorCode)
    : EOSError("Cannot create file \"" + path + "\". " + osText, errorCode) {}

void abort() { throw EAbort(); }

}  // namespace pf::rtl
