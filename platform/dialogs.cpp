// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs.h"

#include "text/message_text.h"

namespace vd::platform {

// Only the error box isolates the quoted field text; every kind then gets DialogText's line-break
// and tab rules.
std::string ShownText(TDialogKind kind, std::string_view message) {
  return text::DialogText(kind == TDialogKind::Error ? text::IsolateQuoted(message)
                                                     : std::string(message));
}

}  // namespace vd::platform
