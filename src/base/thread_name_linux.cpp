/*
 * Cuts the name to 15 bytes plus a NUL before handing it to pthread.
 */
#include "base/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace kestrel {

void NameThisThread(const char* name) {
  char cut[16] = {};
  std::strncpy(cut, name, sizeof cut - 1);
  pthread_setname_np(pthread_self(), cut);
}

}  // namespace kestrel
