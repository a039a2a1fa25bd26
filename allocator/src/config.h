// Build switches shared by every allocator source.
//   WUQ_MT        1 for the multi-thread build, 0 for the single-thread build.
//   WUQ_PREFIXED  1 for the test library: the C entry points get a `wuq_`
//                 prefix so that the process keeps its own malloc and memcpy.
#pragma once

#ifndef WUQ_MT
#define WUQ_MT 0
#endif
#ifndef WUQ_PREFIXED
#define WUQ_PREFIXED 0
#endif

#if WUQ_PREFIXED
#define WUQ_API(name) wuq_##name
#else
#define WUQ_API(name) name
#endif

#define WUQ_EXPORT __attribute__((visibility("default")))
#define WUQ_LIKELY(x) __builtin_expect(!!(x), 1)
#define WUQ_UNLIKELY(x) __builtin_expect(!!(x), 0)
