/*
 * How libvuro's entry points are marked. Every public header includes this one;
 * a host never needs it directly.
 */
#ifndef VURO_EXPORT_H
#define VURO_EXPORT_H

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VURO_BUILDING)
#define VURO_API __declspec(dllexport)
#else
#define VURO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VURO_API __attribute__((visibility("default")))
#else
#define VURO_API
#endif

#ifdef __cplusplus
#define VURO_EXTERN_C_BEGIN extern "C" {
#define VURO_EXTERN_C_END }
#else
#define VURO_EXTERN_C_BEGIN
#define VURO_EXTERN_C_END
#endif

#endif /* VURO_EXPORT_H */
