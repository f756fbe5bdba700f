// The failures a calculation can meet. Each carries the exact text the user is shown.
//
//   throw EZeroDivide();           // what(): "Floating point division by zero"
//   throw EConvertError::NotAFloat("abc");
//                                  // what(): "'abc' is not a valid floating point value"
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vd {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
  // The text stands unchanged between the apostrophes, even when it is empty.
  static EConvertError NotAFloat(std::string_view text);
  static EConvertError NotAnInteger(std::string_view text);
};

class EInvalidOp : public Exception {
 public:
  EInvalidOp() : Exception("Invalid floating point operation") {}
};

class EZeroDivide : public Exception {
 public:
  EZeroDivide() : Exception("Floating point division by zero") {}
};

class EOverflow : public Exception {
 public:
  EOverflow() : Exception("Floating point overflow") {}
};

}  // namespace vd
