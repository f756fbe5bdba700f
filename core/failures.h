// SPDX-License-Identifier: GPL-3.0-or-later
// The failures a calculation can meet. Each carries the exact text the user is shown.
//
//   throw EZeroDivide();           // Message(): "Floating point division by zero"
//   throw EConvertError::NotAFloat("abc");
//                                  // Message(): "'abc' is not a valid floating point value"
//
// Message() holds the text with its length, so a field text with a NUL inside is carried whole;
// what() is the same text as a C string, for code that only knows std::exception.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vd {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
  // The text stands unchanged between the apostrophes, even when it is empty.
  static EConvertError NotAFloat(std::string_view text);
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
