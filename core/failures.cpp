#include "core/failures.h"

namespace vd {

EConvertError EConvertError::NotAFloat(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

EConvertError EConvertError::NotAnInteger(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace vd
