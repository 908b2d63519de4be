/* A display of a chosen refresh rate where there is none (Xvfb has no vsync): preloaded,
 * it makes each SDL_GL_SwapWindow return on the next tick of OT_SHIM_HZ (default 60), and
 * the window's display report that rate.
 *   cc -shared -fPIC -O2 -o vsync_shim.so vsync_shim.c -ldl
 *   OT_SHIM_HZ=144 LD_PRELOAD=./vsync_shim.so xvfb-run overtake --stats */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static struct timespec next;

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    const char* hz = getenv("OT_SHIM_HZ");
    const double rate = hz ? atof(hz) : 60.0;
    const long period = (long)(1e9 / (rate > 1 ? rate : 60.0));
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (next.tv_sec == 0 || now.tv_sec > next.tv_sec + 1) next = now;
    next.tv_nsec += period;
    while (next.tv_nsec >= 1000000000L) {
        next.tv_nsec -= 1000000000L;
        next.tv_sec++;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, 0);
}

/* The display the window is on reports the same rate, as a real one would. */
typedef struct {
    unsigned format;
    int w, h, refresh_rate;
    void* driverdata;
} DisplayMode;

int SDL_GetWindowDisplayMode(void* window, DisplayMode* mode) {
    static int (*real)(void*, DisplayMode*) = 0;
    if (!real) real = (int (*)(void*, DisplayMode*))dlsym(RTLD_NEXT, "SDL_GetWindowDisplayMode");
    const int r = real(window, mode);
    const char* hz = getenv("OT_SHIM_HZ");
    if (r == 0 && mode) mode->refresh_rate = hz ? atoi(hz) : 60;
    return r;
}
