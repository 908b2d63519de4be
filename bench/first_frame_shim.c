/* Start-up timing without touching the programs: preloaded, this notes the moment the
 * first frame is complete (the first read-back of pixels, or the first swap of a window's
 * buffers), writes CLOCK_MONOTONIC nanoseconds to $OT_FIRST_FRAME_FILE and ends the
 * process at once, so neither encoding a PNG nor tearing down counts.
 *   LD_PRELOAD=first_frame_shim.so OT_FIRST_FRAME_FILE=t.txt program ... */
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
    done();
}

void SDL_GL_SwapWindow(void* window) {
    void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    /* The swap may only queue the frame: wait for it as glReadPixels would. */
    void (*finish)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "glFinish");
    if (finish) finish();
    done();
}
