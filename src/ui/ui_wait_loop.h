#pragma once

// Installs the Qt event loop as the user-interface thread's way of waiting for work on another
// thread (RunWhileUiAnswers): once a wait lasts longer than a tenth of a second, keys, menus and
// posted messages are handled meanwhile.
namespace kestrel {

void InstallQtUiWaitLoop();

}  // namespace kestrel
