// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a workbook throws: a message complete in itself, in Chinese, for the user, e.g.
// "不是 .xlsx 工作簿", "工作簿已损坏: 条目 'xl/styles.xml' 的校验和不符".
#pragma once

#include <stdexcept>

namespace vd::schedule {

class TWorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vd::schedule
