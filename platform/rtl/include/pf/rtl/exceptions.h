#pragma once
// Exception hierarchy of the runtime. Messages are UTF-8; the fixed English texts are relied on by callers.

#include <exception>
#include <string>

namespace pf::rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::string message, int helpContext = 0)
      : message_(std::move(message)), helpContext_(helpContext) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  int helpContext() const { return helpContext_; }
  void setHelpContext(int h) { helpContext_ = h; }

private:
  std::string message_;
  int helpContext_;
};

#define PF_RTL_EXCEPTION(Name, Base)                 \
  class Name : public Base {                         \
  public:                                            \
    using Base::Base;                                \
  };

// Silent exception: catch-all handlers let it pass without showing anything.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
};

PF_RTL_EXCEPTION(EConvertError, Exception)
PF_RTL_EXCEPTION(EInvalidOperation, Exception)
PF_RTL_EXCEPTION(EComponentError, Exception)
PF_RTL_EXCEPTION(EClassNotFound, Exception)
PF_RTL_EXCEPTION(EResNotFound, Exception)
PF_RTL_EXCEPTION(EStringListError, Exception)
PF_RTL_EXCEPTION(EStreamError, Exception)
PF_RTL_EXCEPTION(EReadError, EStreamError)  // malformed form description
PF_RTL_EXCEPTION(EPropertyError, Exception)  // unknown property or bad property value

class ERangeError : public Exception {
public:
  ERangeError() : Exception("Range check error") {}
  using Exception::Exception;
};

class EIntOverflow : public Exception {
public:
  EIntOverflow() : Exception("Integer overflow") {}
  using Exception::Exception;
};

// Operating-system failure; errorCode is the errno value (0 when unknown).
class EOSError : public Exception {
public:
  explicit EOSError(std::string message, int errorCode = 0) : Exception(std::move(message)), errorCode_(errorCode) {}
  int errorCode() const { return errorCode_; }
  // "<what>: <strerror(err)>" style error built from errno.
  static EOSError fromErrno(int err, const std::string& context = {});

private:
  int errorCode_;
};

// "Cannot open file \"<path>\". <os text>"
class EFOpenError : public EOSError {
public:
  EFOpenError(const std::string& path, const std::string& osText, int errorCode = 0);
};

// "Cannot create file \"<path>\". <os text>"
class EFCreateError : public EOSError {
public:
  EFCreateError(const std::string& path, const std::string& osText, int errorCode = 0);
};

// Raises EAbort (Pascal Abort): a silent way out of a flow.
[[noreturn]] void abort();

// Text of an errno value (strerror_r).
std::string osErrorText(int err);

}  // namespace pf::rtl

#undef PF_RTL_EXCEPTION
