// The page has no threads, and emscripten's C library without them lacks one call that glib's
// thread code names (it is never reached: making a thread fails first). Given here as "done".
#include <pthread.h>

extern "C" int pthread_attr_setinheritsched(pthread_attr_t*, int) {
  return 0;
}
