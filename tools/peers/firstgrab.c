/* Starts a program and polls the X screen every few milliseconds from its exec until the first
 * grab that shows content: a screen of more than one colour (the server's blank background, or
 * a window mapped but still only filled with its own background, counts as blank). Prints on
 * standard output, one line each as it happens:
 *   pid N                       the started program's process (and process group)
 *   first_change_ms T           the first grab that differs from the screen before the exec
 *   first_content_ms T          the first grab of more than one colour ("none" at the time-out)
 *   exited S before content     when the program ended first
 *   saved FILE                  after each grab written on request
 *   ended_at_ms T               when it has ended (once it had shown content), on the
 *                               system's monotonic clock (CLOCK_MONOTONIC), for the time a
 *                               quit takes
 * then stays until the program ends, passing SIGTERM and SIGINT on to it, and exits with its
 * status. SIGUSR1 writes the screen as it is now to PREFIX-now.ppm (with --save PREFIX); the
 * first content goes to PREFIX-first.ppm.
 *
 *   firstgrab [--interval MS] [--timeout MS] [--save PREFIX] -- PROGRAM [ARGS...]
 *
 * The screen must be blank at the start (it waits up to 5 s for that, else exits with 3). The
 * times run from just before the fork to the end of the grab that saw the change. Grabs go
 * through shared memory (MIT-SHM), so a whole screen costs about a millisecond on Xvfb. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t child_pid = 0;
static volatile sig_atomic_t save_asked = 0;

static void pass_on(int sig) {
    if (child_pid > 0) kill(child_pid, sig);
}

static void ask_save(int sig) {
    (void)sig;
    save_asked = 1;
}

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
    struct timespec ts = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

static int parse_ms(const char* text, double* out) {
    char* end = NULL;
    double v = strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= 0) || v > 3600e3) return 0;
    *out = v;
    return 1;
}

static void usage(void) {
    fprintf(stderr,
            "usage: firstgrab [--interval MS] [--timeout MS] [--save PREFIX] -- PROGRAM [ARGS...]\n"
            "  --interval MS   pause between two grabs (default 2)\n"
            "  --timeout MS    give up looking for content after this long (default 20000)\n"
            "  --save PREFIX   write the first content to PREFIX-first.ppm, and the screen to\n"
            "                  PREFIX-now.ppm on each SIGUSR1\n");
}

struct grabber {
    Display* dpy;
    Window root;
    XImage* img;
    XShmSegmentInfo shm;
    int width, height;
};

static int grabber_open(struct grabber* g) {
    memset(g, 0, sizeof *g);
    g->dpy = XOpenDisplay(NULL);
    if (!g->dpy) {
        fprintf(stderr, "firstgrab: cannot open the display \"%s\"\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return 0;
    }
    /* The started program must not inherit the connection. */
    fcntl(ConnectionNumber(g->dpy), F_SETFD, FD_CLOEXEC);
    if (!XShmQueryExtension(g->dpy)) {
        fprintf(stderr, "firstgrab: the X server has no MIT-SHM extension\n");
        return 0;
    }
    int screen = DefaultScreen(g->dpy);
    g->root = RootWindow(g->dpy, screen);
    g->width = DisplayWidth(g->dpy, screen);
    g->height = DisplayHeight(g->dpy, screen);
    g->img = XShmCreateImage(g->dpy, DefaultVisual(g->dpy, screen), (unsigned)DefaultDepth(g->dpy, screen), ZPixmap,
                             NULL, &g->shm, (unsigned)g->width, (unsigned)g->height);
    if (!g->img || g->img->bits_per_pixel != 32) {
        fprintf(stderr, "firstgrab: needs a screen of 24 or 32 bits a pixel\n");
        return 0;
    }
    g->shm.shmid = shmget(IPC_PRIVATE, (size_t)g->img->bytes_per_line * g->height, IPC_CREAT | 0600);
    if (g->shm.shmid < 0) {
        perror("firstgrab: shmget");
        return 0;
    }
    g->shm.shmaddr = g->img->data = shmat(g->shm.shmid, NULL, 0);
    /* Marked for removal at once: it goes when both sides have detached, however we end. */
    shmctl(g->shm.shmid, IPC_RMID, NULL);
    if (g->shm.shmaddr == (char*)-1) {
        perror("firstgrab: shmat");
        return 0;
    }
    g->shm.readOnly = False;
    if (!XShmAttach(g->dpy, &g->shm)) {
        fprintf(stderr, "firstgrab: cannot share memory with the X server\n");
        return 0;
    }
    XSync(g->dpy, False);
    return 1;
}

static int grab(struct grabber* g) {
    return XShmGetImage(g->dpy, g->root, g->img, 0, 0, AllPlanes) != 0;
}

static size_t grab_bytes(const struct grabber* g) {
    return (size_t)g->img->bytes_per_line * (size_t)g->height;
}

/* More than one colour on the screen (the padding byte left out). */
static int has_content(const struct grabber* g) {
    const uint32_t first = *(const uint32_t*)g->img->data & 0x00ffffffu;
    for (int y = 0; y < g->height; ++y) {
        const uint32_t* row = (const uint32_t*)(g->img->data + (size_t)y * g->img->bytes_per_line);
        for (int x = 0; x < g->width; ++x) {
            if ((row[x] & 0x00ffffffu) != first) return 1;
        }
    }
    return 0;
}

/* A binary PPM of the last grab; the file name on standard output. */
static void save_grab(const struct grabber* g, const char* prefix, const char* what) {
    char path[4096];
    snprintf(path, sizeof path, "%s-%s.ppm", prefix, what);
    FILE* f = fopen(path, "wb");
    if (!f) {
        fprintf(stderr, "firstgrab: cannot write %s: %s\n", path, strerror(errno));
        return;
    }
    fprintf(f, "P6\n%d %d\n255\n", g->width, g->height);
    unsigned char* line = malloc((size_t)g->width * 3);
    for (int y = 0; line && y < g->height; ++y) {
        const uint32_t* row = (const uint32_t*)(g->img->data + (size_t)y * g->img->bytes_per_line);
        for (int x = 0; x < g->width; ++x) {
            line[3 * x] = (unsigned char)(row[x] >> 16);
            line[3 * x + 1] = (unsigned char)(row[x] >> 8);
            line[3 * x + 2] = (unsigned char)row[x];
        }
        fwrite(line, 3, (size_t)g->width, f);
    }
    free(line);
    if (fclose(f) != 0) {
        fprintf(stderr, "firstgrab: cannot write %s: %s\n", path, strerror(errno));
        return;
    }
    printf("saved %s\n", path);
    fflush(stdout);
}

static int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

int main(int argc, char** argv) {
    double interval = 2, timeout = 20000;
    const char* save = NULL;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else if (strcmp(argv[i], "--interval") == 0 && i + 1 < argc) {
            if (!parse_ms(argv[++i], &interval)) {
                fprintf(stderr, "firstgrab: --interval needs milliseconds, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            if (!parse_ms(argv[++i], &timeout)) {
                fprintf(stderr, "firstgrab: --timeout needs milliseconds, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
            save = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    if (i >= argc) {
        usage();
        return 2;
    }

    struct grabber g;
    if (!grabber_open(&g)) return 1;
    /* The windows of a program measured before may take a moment to go once it has ended. */
    const double wait_start = now_ms();
    for (;;) {
        if (!grab(&g)) {
            fprintf(stderr, "firstgrab: cannot grab the screen\n");
            return 1;
        }
        if (!has_content(&g)) break;
        if (now_ms() - wait_start > 5000) {
            fprintf(stderr, "firstgrab: the screen is not blank before the start (another window is open)\n");
            return 3;
        }
        sleep_ms(10);
    }
    const size_t bytes = grab_bytes(&g);
    unsigned char* before = malloc(bytes);
    if (!before) return 1;
    memcpy(before, g.img->data, bytes);

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = pass_on;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    sa.sa_handler = ask_save;
    sigaction(SIGUSR1, &sa, NULL);

    /* The child reports a failed exec through a pipe that the exec closes. */
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        perror("firstgrab: pipe");
        return 1;
    }
    const double start = now_ms();
    pid_t pid = fork();
    if (pid < 0) {
        perror("firstgrab: fork");
        return 1;
    }
    if (pid == 0) {
        /* A group of its own, so that helpers it starts can be ended with it. */
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGUSR1, SIG_DFL);
        execvp(argv[i], argv + i);
        int e = errno;
        if (write(report[1], &e, sizeof e) < 0) {
        }
        _exit(127);
    }
    child_pid = pid;
    close(report[1]);
    int e = 0;
    if (read(report[0], &e, sizeof e) == (ssize_t)sizeof e) {
        fprintf(stderr, "firstgrab: cannot run %s: %s\n", argv[i], strerror(e));
        waitpid(pid, NULL, 0);
        return 127;
    }
    close(report[0]);
    printf("pid %d\n", (int)pid);
    fflush(stdout);

    int status = 0, ended = 0, changed = 0, found = 0;
    while (!found) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = 1;
            printf("exited %d before content\n", exit_code(status));
            fflush(stdout);
            break;
        }
        if (!grab(&g)) {
            fprintf(stderr, "firstgrab: cannot grab the screen\n");
            break;
        }
        const double t = now_ms() - start;
        if (!changed && memcmp(before, g.img->data, bytes) != 0) {
            changed = 1;
            printf("first_change_ms %.1f\n", t);
            fflush(stdout);
        }
        if (changed && has_content(&g)) {
            found = 1;
            printf("first_content_ms %.1f\n", t);
            fflush(stdout);
            if (save) save_grab(&g, save, "first");
            break;
        }
        if (t > timeout) {
            printf("first_content_ms none\n");
            fflush(stdout);
            break;
        }
        sleep_ms(interval);
    }
    free(before);

    while (!ended) {
        if (save_asked) {
            save_asked = 0;
            if (save && grab(&g)) save_grab(&g, save, "now");
        }
        pid_t r = waitpid(pid, &status, 0);
        if (r == pid) {
            ended = 1;
            printf("ended_at_ms %.1f\n", now_ms());
            fflush(stdout);
        } else if (r < 0 && errno != EINTR) {
            break;
        }
    }
    XShmDetach(g.dpy, &g.shm);
    XCloseDisplay(g.dpy);
    return ended ? exit_code(status) : 1;
}
