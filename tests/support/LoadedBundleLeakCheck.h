#pragma once

// For a test program that loads and unloads a plug-in binary (an LV2 bundle, a CLAP file): in a
// LeakSanitizer build, its scan at exit crashes on the thread-local storage an unloaded binary
// leaves behind. Not scanning thread-local storage only makes the check stricter (nothing held
// there counts as reachable), and no leak is reported without it. Include in one file per program.

extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

// With thread-local storage unscanned, glibc's record of the last dlopen failure and the message
// it holds, which it keeps per thread until the thread ends, read as a leak after a test that
// loads a file that is no plug-in; they are the C library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dlerror_run\nleak:__vasprintf_internal\n"; }
