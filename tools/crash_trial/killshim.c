/* Loaded into the app by the crash trial: counts the file-system steps that touch
 * the data folder (creating, writing, syncing, renaming, linking, removing) and
 * kills the process with SIGKILL just before step BL_KILL_AT_STEP, exactly as a
 * crash or a pulled battery at that moment would. With BL_STEP_COUNT_FILE set it
 * writes how many steps the run took when the process ends normally. With
 * BL_DROP_WRITES_TO set, writes to files whose name holds it are dropped silently
 * (a planted fault the trial must catch). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long steps = 0;
static long killAt = -1;
static const char* dir = NULL;
static const char* dropTo = NULL;

__attribute__((constructor)) static void init(void) {
  const char* k = getenv("BL_KILL_AT_STEP");
  if (k && *k) killAt = atol(k);
  dir = getenv("BL_TRIAL_DIR");
  dropTo = getenv("BL_DROP_WRITES_TO");
  if (dropTo && !*dropTo) dropTo = NULL;
}

__attribute__((destructor)) static void done(void) {
  const char* out = getenv("BL_STEP_COUNT_FILE");
  if (!out) return;
  FILE* f = fopen(out, "w");
  if (f) {
    fprintf(f, "%ld\n", steps);
    fclose(f);
  }
}

static int pathInDir(const char* path) { return dir && path && strstr(path, dir) != NULL; }

static int fdMatches(int fd, const char* part) {
  if (!part) return 0;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = 0;
  return strstr(target, part) != NULL;
}

static int fdInDir(int fd) { return fdMatches(fd, dir); }

static void step(void) {
  ++steps;
  if (killAt > 0 && steps >= killAt) raise(SIGKILL);
}

#define REAL(name)                  \
  static __typeof__(&name) real_##name; \
  if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

int open(const char* path, int flags, ...) {
  REAL(open);
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
    if (pathInDir(path) && !strstr(path, ".lock")) step();
  }
  return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  REAL(open64);
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
    if (pathInDir(path) && !strstr(path, ".lock")) step();
  }
  return real_open64(path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write);
  if (fd > 2 && fdInDir(fd)) {
    step();
    if (fdMatches(fd, dropTo)) return (ssize_t)n;
  }
  return real_write(fd, buf, n);
}

int fsync(int fd) {
  REAL(fsync);
  if (fdInDir(fd)) step();
  return real_fsync(fd);
}

int rename(const char* a, const char* b) {
  REAL(rename);
  if (pathInDir(a)) step();
  return real_rename(a, b);
}

int link(const char* a, const char* b) {
  REAL(link);
  if (pathInDir(a)) step();
  return real_link(a, b);
}

int unlink(const char* a) {
  REAL(unlink);
  if (pathInDir(a)) step();
  return real_unlink(a);
}
