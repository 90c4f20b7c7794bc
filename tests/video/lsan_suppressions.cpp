// With the numbers put back to "C" under a French locale, glibc names the mixed locale anew
// whenever one of libmpv's threads asks for it, and keeps that name for the life of the process.
// Leaks anywhere else still fail the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
