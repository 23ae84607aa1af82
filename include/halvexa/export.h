/* Export and linkage macros shared by every public header. */
#ifndef HALVEXA_EXPORT_H
#define HALVEXA_EXPORT_H

#define HALVEXA_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define HALVEXA_BEGIN_C extern "C" {
#define HALVEXA_END_C }
#else
#define HALVEXA_BEGIN_C
#define HALVEXA_END_C
#endif

#if defined(__cplusplus)
#define HALVEXA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define HALVEXA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
/* C99: an array of negative size stops the build; the same declaration may be repeated. */
#define HALVEXA_STATIC_ASSERT(cond, msg) extern char halvexa_static_assert_[(cond) ? 1 : -1]
#endif

#endif
