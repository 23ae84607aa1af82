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

#ifdef __cplusplus
#define HALVEXA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define HALVEXA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#endif
