/* Start-up timing without touching the programs: preloaded, this notes the moment the
 * first frame is complete (the first read-back of pixels, or the first swap of a window's
 * buffers), writes CLOCK_MONOTONIC nanoseconds to $OT_FIRST_FRAME_FILE and ends the
 * process at once, so neither encoding a PNG nor tearing down counts.
 *   LD_PRELOAD=first_frame_shim.so OT_FIRST_FRAME_FILE=t.txt program ...
 * OT_FIRST_FRAME_SWAP=N ends at the Nth swap instead (a window that shows its background
 * first and its first drawn picture at the second).
 * With OT_SWAP_FILE instead, the program runs on and the time each swap of the window's
 * buffers takes (nanoseconds, one a line) is written there when it ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void done(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const char* path = getenv("OT_FIRST_FRAME_FILE");
    if (path) {
        FILE* f = fopen(path, "w");
        if (f) {
            fprintf(f, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
            fclose(f);
        }
    }
    _exit(0);
}

void glReadPixels(int x, int y, int w, int h, unsigned format, unsigned type, void* data) {
    void (*real)(int, int, int, int, unsigned, unsigned, void*) =
        (void (*)(int, int, int, int, unsigned, unsigned, void*))dlsym(RTLD_NEXT, "glReadPixels");
    real(x, y, w, h, format, type, data);
    if (!getenv("OT_SWAP_FILE")) done();
}

static long long now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* Written as they happen: a program may end without running destructors. */
static FILE* swapFile = NULL;

void SDL_GL_SwapWindow(void* window) {
    void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (getenv("OT_SWAP_FILE")) {
        const long long t0 = now();
        real(window);
        const long long t = now() - t0;
        if (!swapFile) swapFile = fopen(getenv("OT_SWAP_FILE"), "w");
        if (swapFile) {
            fprintf(swapFile, "%lld\n", t);
            fflush(swapFile);
        }
        return;
    }
    real(window);
    static int swaps = 0;
    const char* nth = getenv("OT_FIRST_FRAME_SWAP");
    if (nth && ++swaps < atoi(nth)) return;
    /* The swap may only queue the frame: wait for it as glReadPixels would. */
    void (*finish)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "glFinish");
    if (finish) finish();
    done();
}
