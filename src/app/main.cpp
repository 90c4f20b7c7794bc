#include "app/process_start.h"
#include "update/portable_update.h"

int main(int argc, char** argv) {
  const int status = kestrel::RunKestrel(argc, argv);
  // After an installed update, everything of this run has been closed and saved: the new
  // program takes this process's place.
  kestrel::update::RestartIfRequested(argv);
  return status;
}
