// SPDX-License-Identifier: GPL-3.0-or-later
// For the builds whose deflate is a JavaScript runtime's (Node's zlib, a browser's streams),
// which take a part whole: the interface of deflate.h over one function that such a build
// supplies. It deflates `data`, or inflates it and throws EInflateLimit as soon as the
// output would pass `limit` bytes, or EWorkbookError when the data is damaged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vd::schedule {

std::string WholeStream(bool deflate, std::string_view data, std::size_t limit);

}  // namespace vd::schedule
