// The exception classes of the runtime. EAbort is the silent abort: nothing shows its message.
#pragma once

#include <exception>
#include <vector>

#include "platform/rtl/Types.h"

namespace xkv {

class Exception : public std::exception {
public:
  explicit Exception(AnsiString message) : message_(std::move(message)) {}
  const AnsiString& Message() const { return message_; }
  void SetMessage(AnsiString message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }
  // Name of the most derived exception class, as the original reports it.
  virtual const char* ClassName() const { return "Exception"; }

private:
  AnsiString message_;
};

#define XKV_EXCEPTION(Name, Base)                                 \
  class Name : public Base {                                      \
  public:                                                         \
    using Base::Base;                                             \
    const char* ClassName() const override { return #Name; }      \
  }

XKV_EXCEPTION(EAbort, Exception);
XKV_EXCEPTION(EConvertError, Exception);
XKV_EXCEPTION(EVariantError, Exception);
XKV_EXCEPTION(EListError, Exception);
XKV_EXCEPTION(EStringListError, Exception);
XKV_EXCEPTION(EInvalidOperation, Exception);
XKV_EXCEPTION(EInvalidPointer, Exception);
XKV_EXCEPTION(EComponentError, Exception);
XKV_EXCEPTION(EClassNotFound, Exception);
XKV_EXCEPTION(EPropertyError, Exception);
XKV_EXCEPTION(EFOpenError, Exception);
XKV_EXCEPTION(EFCreateError, Exception);
XKV_EXCEPTION(ERegistryException, Exception);
XKV_EXCEPTION(EDatabaseError, Exception);
XKV_EXCEPTION(EOleError, Exception);
XKV_EXCEPTION(EOleSysError, EOleError);
XKV_EXCEPTION(EMathError, Exception);
XKV_EXCEPTION(EZeroDivide, EMathError);
XKV_EXCEPTION(EOverflow, EMathError);
XKV_EXCEPTION(EInvalidOp, EMathError);
XKV_EXCEPTION(EIntError, Exception);
XKV_EXCEPTION(EDivByZero, EIntError);
XKV_EXCEPTION(ERangeError, EIntError);
XKV_EXCEPTION(EAccessViolation, Exception);
XKV_EXCEPTION(EOutOfResources, Exception);

// An error raised by an automation server, with the server's code and source.
class EOleException : public EOleSysError {
public:
  EOleException(AnsiString message, Integer errorCode = 0, AnsiString source = {})
      : EOleSysError(std::move(message)), errorCode_(errorCode), source_(std::move(source)) {}
  const char* ClassName() const override { return "EOleException"; }
  Integer ErrorCode() const { return errorCode_; }
  const AnsiString& Source() const { return source_; }

private:
  Integer errorCode_;
  AnsiString source_;
};

// A failed file operation, with the operating system's error code.
class EInOutError : public Exception {
public:
  explicit EInOutError(AnsiString message, Integer errorCode = 0)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const override { return "EInOutError"; }
  Integer ErrorCode;
};

// A failed call of the operating system, with its error code.
class EOSError : public Exception {
public:
  explicit EOSError(AnsiString message, DWORD errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const override { return "EOSError"; }
  DWORD ErrorCode;
};
XKV_EXCEPTION(EWin32Error, EOSError);

// An error of a database engine: one or more native errors, each with its code and message.
class EDBEngineError : public EDatabaseError {
public:
  struct TDBError {
    Integer ErrorCode = 0;
    AnsiString Message;
  };
  EDBEngineError(AnsiString message, std::vector<TDBError> errors)
      : EDatabaseError(std::move(message)), errors_(std::move(errors)) {}
  const char* ClassName() const override { return "EDBEngineError"; }
  int ErrorCount() const { return static_cast<int>(errors_.size()); }
  const TDBError& Errors(int index) const { return errors_.at(index); }

private:
  std::vector<TDBError> errors_;
};

XKV_EXCEPTION(EIniFileException, Exception);

// Raises the silent abort.
[[noreturn]] void Abort();

}  // namespace xkv
