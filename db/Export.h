// Export.h: the marker for the core library's public surface.
//
// The build hides every symbol by default; a class or function marked
// KOV_API is part of the interface that applications and drivers link
// against.  Drivers mark their one entry point `gdd` with KOV_DRIVER_ENTRY.
//
// Thread-safety: not applicable (macros only).
#ifndef KOV_DB_EXPORT_H
#define KOV_DB_EXPORT_H

// Every public header includes this one, so this is where a compiler left
// at an older default standard is told what it lacks, in place of the first
// C++20 construct it cannot parse.
#if __cplusplus < 202002L
#error "Kov's headers need C++20 or later: compile with -std=c++20 (CMake: link Kov::core, which asks for it)"
#endif

#define KOV_API __attribute__((visibility("default")))
#define KOV_DRIVER_ENTRY extern "C" __attribute__((visibility("default")))

// printf-style members are checked by the compiler: `fmt` is the number of
// the format argument, `first` that of the first variadic one (members count
// `this` as argument 1).
#define KOV_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

#endif
