// The OS seam: Clang's thread-safety annotations, so that the lock that guards a member is
// stated in the code and checked by the compiler (-Wthread-safety) instead of told in a
// comment. Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define CORVALIN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define CORVALIN_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) CORVALIN_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY CORVALIN_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) CORVALIN_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) CORVALIN_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) CORVALIN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) CORVALIN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) CORVALIN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) CORVALIN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) CORVALIN_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS CORVALIN_THREAD_ANNOTATION(no_thread_safety_analysis)
