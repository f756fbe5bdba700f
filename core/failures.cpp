#include "core/failures.h"

namespace vd {
namespace {

// Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "'" + std::string(...).
std::string Quoted(std::string_view text, std::string_view rest) {
  std::string message;
  message.reserve(text.size() + rest.size() + 2);
  message += '\'';
  message += text;
  message += '\'';
  message += rest;
  return message;
}

}  // namespace

EConvertError EConvertError::NotAFloat(std::string_view text) {
  return EConvertError(Quoted(text, " is not a valid floating point value"));
}

EConvertError EConvertError::NotAnInteger(std::string_view text) {
  return EConvertError(Quoted(text, " is not a valid integer value"));
}

}  // namespace vd
