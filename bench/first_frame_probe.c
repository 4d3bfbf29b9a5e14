// Times a window program from its exec to its first frame on the X display:
//   first_frame_probe PROGRAM [ARGUMENT...]
// Starts the program, finds the first top-level window of at least 800 × 500 that appears,
// and polls the pixel at its centre until it is no longer black, the colour of a window nothing
// has drawn yet on an Xvfb started with -br. Prints the milliseconds from exec to that frame and the program's resident
// memory then, and ends the program. Watching from outside times any program the same way.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int windowIsNew(Window w, const Window* before, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (before[i] == w) return 0;
    return 1;
}

// A mapped child of the root of at least 800 × 500 that was not there before the start.
static Window newBigWindow(Display* display, const Window* before, unsigned count) {
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (!windowIsNew(children[i], before, count)) continue;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width >= 800 &&
            a.height >= 500)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// The pixel at the window's centre; -1 when the window is gone or unmapped (toolkits may make
// their window again after the first one).
static long centrePixel(Display* display, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return -1;
    XImage* image = XGetImage(display, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const long pixel = (long)XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

static long residentKb(pid_t pid) {
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    fclose(f);
    return kb;
}

// The window may go between two requests (a program that fails): that is no reason to stop.
static int ignoreXError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: first_frame_probe PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);
    Window root, parent, *before = NULL;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &before, &count);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window window = 0;
    double frame = -1;
    while (nowMs() - start < 10000) {
        if (waitpid(pid, NULL, WNOHANG) == pid) break;
        if (!window) window = newBigWindow(display, before, count);
        if (window) {
            const long pixel = centrePixel(display, window);
            if (pixel > 0) {
                frame = nowMs() - start;
                break;
            }
            if (pixel < 0) window = 0;
        }
        usleep(200);
    }
    const long kb = residentKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    if (frame < 0) {
        fprintf(stderr, "no frame within 10 s\n");
        return 1;
    }
    printf("%.1f %ld\n", frame, kb);
    return 0;
}
