// How long the program's frames take to draw and reach the window, measured inside it: preloaded
// (LD_PRELOAD) into the program, this times each frame from its first glClear to the return of the
// call that puts it on screen (SDL_GL_SwapWindow, or glXCopySubBufferMESA for the rectangles of a
// frame drawn in part), which waits for the renderer to finish. Frames drawn whole (the clear
// without a scissor box) and in part are kept apart. At exit the figures go to the file named by
// PRESENT_TIMING_OUT, one line per kind: "whole|part count first median p90 max" in milliseconds.
//
// Built by bench/render_bench.sh: cc -shared -fPIC -O2 -o present_timing.so present_timing.c -ldl
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxFrames = 100000 };

struct Kind {
    double ms[kMaxFrames];
    int count;
};

static struct Kind whole_frames;
static struct Kind part_frames;
static int scissor_on;
static int in_frame;
static int frame_whole;
static double frame_start;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void *next(const char *name) { return dlsym(RTLD_NEXT, name); }
static void start_next_frame_after_copies(void);

static void end_frame(void) {
    if (!in_frame) return;
    in_frame = 0;
    struct Kind *kind = frame_whole ? &whole_frames : &part_frames;
    if (kind->count < kMaxFrames) kind->ms[kind->count++] = now_ms() - frame_start;
}

void glEnable(GLenum cap) {
    static void (*real)(GLenum);
    if (!real) real = next("glEnable");
    if (cap == GL_SCISSOR_TEST) scissor_on = 1;
    real(cap);
}

void glDisable(GLenum cap) {
    static void (*real)(GLenum);
    if (!real) real = next("glDisable");
    if (cap == GL_SCISSOR_TEST) scissor_on = 0;
    real(cap);
}

void glClear(GLbitfield mask) {
    static void (*real)(GLbitfield);
    if (!real) real = next("glClear");
    start_next_frame_after_copies();
    if (!in_frame) {
        in_frame = 1;
        frame_whole = !scissor_on;
        frame_start = now_ms();
    }
    real(mask);
}

void SDL_GL_SwapWindow(void *window) {
    static void (*real)(void *);
    if (!real) real = next("SDL_GL_SwapWindow");
    real(window);
    end_frame();
}

typedef void (*CopySubBuffer)(Display *, GLXDrawable, int, int, int, int);
static CopySubBuffer real_copy;
static int copies_left;  // the rectangles of the frame under way still to copy are not counted

static void copy_sub_buffer(Display *display, GLXDrawable drawable, int x, int y, int width, int height) {
    real_copy(display, drawable, x, y, width, height);
    // The first copy waits for the drawing; the frame ends at the last, which is not known here:
    // each copy moves the end on, and the next glClear starts a new frame.
    if (in_frame) {
        struct Kind *kind = frame_whole ? &whole_frames : &part_frames;
        if (copies_left == 0 && kind->count < kMaxFrames) {
            kind->ms[kind->count++] = now_ms() - frame_start;
            copies_left = 1;
        } else if (kind->count > 0) {
            kind->ms[kind->count - 1] = now_ms() - frame_start;
        }
    }
}

static void start_next_frame_after_copies(void) {
    if (copies_left) {
        copies_left = 0;
        in_frame = 0;
    }
}

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte *name) {
    static __GLXextFuncPtr (*real)(const GLubyte *);
    if (!real) real = next("glXGetProcAddressARB");
    __GLXextFuncPtr found = real(name);
    if (found && strcmp((const char *)name, "glXCopySubBufferMESA") == 0) {
        real_copy = (CopySubBuffer)found;
        return (__GLXextFuncPtr)copy_sub_buffer;
    }
    return found;
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    static void (*real)(GLint, GLint, GLsizei, GLsizei);
    if (!real) real = next("glScissor");
    start_next_frame_after_copies();
    real(x, y, width, height);
}

static int by_value(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static void report(FILE *out, const char *name, struct Kind *kind) {
    if (kind->count == 0) {
        fprintf(out, "%s 0 0 0 0 0\n", name);
        return;
    }
    const double first = kind->ms[0];
    qsort(kind->ms, (size_t)kind->count, sizeof kind->ms[0], by_value);
    fprintf(out, "%s %d %.2f %.2f %.2f %.2f\n", name, kind->count, first, kind->ms[kind->count / 2],
            kind->ms[kind->count * 9 / 10], kind->ms[kind->count - 1]);
}

__attribute__((destructor)) static void write_report(void) {
    const char *path = getenv("PRESENT_TIMING_OUT");
    if (!path) return;
    FILE *out = fopen(path, "w");
    if (!out) return;
    report(out, "whole", &whole_frames);
    report(out, "part", &part_frames);
    fclose(out);
}
