#include "base/message_box.h"

#include <iostream>

#include "base/user_seam.h"

namespace kestrel {
namespace {

UserSeam<MessageResult(const MessageBoxRequest&)>& Box() {
  static UserSeam<MessageResult(const MessageBoxRequest&)> box;
  return box;
}

}  // namespace

void InstallMessageBox(MessageBoxHandler box) { Box().Install(std::move(box)); }

void SetMessageBoxHandlerForTesting(MessageBoxHandler handler) {
  Box().SetForTesting(std::move(handler));
}

MessageResult ShowMessageBox(const MessageBoxRequest& request) {
  if (const auto* box = Box().Active()) return (*box)(request);
  // Nowhere to show it: the message is still not lost, and nothing is agreed to unasked.
  std::cerr << request.caption << ": " << request.text << '\n';
  return request.buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
}

}  // namespace kestrel
