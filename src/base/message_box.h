#pragma once

#include <functional>
#include <string>

// The message box core code tells the user through. It names no window and no toolkit: the user
// interface installs the real box at start and shows it over its owner window (ui/user_seams.h),
// and tests answer it instead of a person.
namespace kestrel {

enum class MessageIcon { Error, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
};

using MessageBoxHandler = std::function<MessageResult(const MessageBoxRequest&)>;

// Shows a modal message box and returns the button chosen. With no box installed (no user
// interface) the text goes to standard error and the answer is Ok, or No to a question.
MessageResult ShowMessageBox(const MessageBoxRequest& request);

// The real box, installed by the user interface. nullptr removes it.
void InstallMessageBox(MessageBoxHandler box);

// Tests replace the box: the handler answers instead of a person. nullptr restores the real box.
void SetMessageBoxHandlerForTesting(MessageBoxHandler handler);

}  // namespace kestrel
