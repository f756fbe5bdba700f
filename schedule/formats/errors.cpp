// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/errors.h"

#include <cerrno>
#include <cstring>
#include <streambuf>

namespace vd::schedule {

std::string ReasonOf(const std::ios& stream) {
  if (const auto* buffer = dynamic_cast<const IFailureReason*>(stream.rdbuf())) {
    if (std::string reason = buffer->FailureReason(); !reason.empty()) return reason;
  }
  return ReasonOf(errno);
}

std::string ReasonOf(int errnoValue) {
  return std::strerror(errnoValue);
}

std::string SizeText(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace vd::schedule
