/* What reaches the screen: the time from an event to the last change of the X screen before it
 * stays still, read from the X server itself (a hash of the root window's pixels, polled).
 *
 *   screen_still [--quiet MS] [--timeout MS] -- COMMAND ARGS...
 *
 * Runs COMMAND (a program to start, or an action such as `xdotool key Next`) and prints
 * "SHARP_MS CHANGES": milliseconds from just before COMMAND started to the last screen change
 * seen before the screen stayed unchanged for --quiet ms (default 400), and the number of
 * changes seen. A COMMAND that is still running when the screen is still is left running, and
 * its process id goes to the standard error as "pid N", so the caller can act on it and stop it.
 * COMMAND's own output goes to /dev/null.
 * Exits 1 when the screen did not settle within --timeout ms (default 20000).
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static uint64_t hash(const unsigned char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  /* Eight bytes at a time: the hash must cost far less than the poll interval. */
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    memcpy(&v, p + i, 8);
    h = (h ^ v) * 1099511628211ull;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

int main(int argc, char** argv) {
  double quiet = 400, timeout = 20000;
  int i = 1;
  for (; i < argc; ++i) {
    if (!strcmp(argv[i], "--quiet") && i + 1 < argc)
      quiet = atof(argv[++i]);
    else if (!strcmp(argv[i], "--timeout") && i + 1 < argc)
      timeout = atof(argv[++i]);
    else if (!strcmp(argv[i], "--")) {
      ++i;
      break;
    } else {
      fprintf(stderr, "usage: screen_still [--quiet MS] [--timeout MS] -- COMMAND...\n");
      return 2;
    }
  }
  if (i >= argc) {
    fprintf(stderr, "screen_still: no command\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "screen_still: cannot open the display\n");
    return 2;
  }
  int screen = DefaultScreen(d);
  Window root = RootWindow(d, screen);
  int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
  XShmSegmentInfo shm;
  XImage* img = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, NULL,
                                &shm, w, h);
  if (!img) {
    fprintf(stderr, "screen_still: no shared-memory images on this display\n");
    return 2;
  }
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * h, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  shmctl(shm.shmid, IPC_RMID, NULL);
  size_t size = (size_t)img->bytes_per_line * h;

  XShmGetImage(d, root, img, 0, 0, AllPlanes);
  uint64_t last = hash((unsigned char*)img->data, size);
  const double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    /* The caller reads this program's output to its end: the command must not hold it open. */
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[i], argv + i);
    perror(argv[i]);
    _exit(127);
  }
  double changed = t0, t = t0;
  int changes = 0;
  while ((t = now_ms()) - changed < quiet || changes == 0) {
    if (t - t0 > timeout) {
      fprintf(stderr, "screen_still: the screen did not settle within %.0f ms\n", timeout);
      kill(pid, SIGTERM);
      return 1;
    }
    XShmGetImage(d, root, img, 0, 0, AllPlanes);
    uint64_t v = hash((unsigned char*)img->data, size);
    if (v != last) {
      last = v;
      changed = now_ms();
      ++changes;
    }
    waitpid(pid, NULL, WNOHANG);
  }
  printf("%.1f %d\n", changed - t0, changes);
  if (waitpid(pid, NULL, WNOHANG) == 0) fprintf(stderr, "pid %d\n", (int)pid);
  XShmDetach(d, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  return 0;
}
