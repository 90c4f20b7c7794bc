#pragma once

// Names the calling thread by its job ("kestrel-decode", "kestrel-update", ...), so top, perf,
// gdb and /proc show what each thread of the player does. Names longer than 15 bytes are cut,
// the system's limit.
namespace kestrel {

void NameThisThread(const char* name);

}  // namespace kestrel
