// The real window: under a virtual X display, bijak opens its window and quits cleanly when
// the window's close button is pressed (the window manager's delete request).
#include <gtest/gtest.h>

#include "tests/Process.hpp"
// After the test framework: Xlib's macros (None, Bool...) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Spawn;
using e2e::WaitExit;

Window FindWindow(Display* display, Window root, const char* title) {
    Window parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::string(name) == title) found = children[i];
            XFree(name);
        }
        if (!found) found = FindWindow(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

TEST(WindowTest, OpensAWindowAndQuitsOnTheCloseButton) {
    const char* xvfb = "/usr/bin/Xvfb";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "no Xvfb";
    int number = 70 + static_cast<int>(getpid() % 200);
    std::string display = ":" + std::to_string(number);
    pid_t server = Spawn({xvfb, display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    ASSERT_GT(server, 0);
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(25ms);
    Display* x = nullptr;
    for (int i = 0; i < 200 && !x; ++i) {
        x = XOpenDisplay(display.c_str());
        if (!x) std::this_thread::sleep_for(25ms);
    }
    ASSERT_NE(x, nullptr) << "Xvfb did not start on " << display;

    fs::path data = fs::temp_directory_path() / ("bijak-window-" + std::to_string(getpid()));
    pid_t app = Spawn({BIJAK_BINARY, "--data-dir", data.string()},
                      {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                       "LSAN_OPTIONS=suppressions=" BIJAK_SOURCE_DIR "/tests/lsan.supp"});
    ASSERT_GT(app, 0);
    // The window, once it is on the screen: a machine under load may name it a moment before
    // it maps it.
    Window window = 0;
    bool viewable = false;
    for (int i = 0; i < 400 && !viewable; ++i) {
        window = FindWindow(x, DefaultRootWindow(x), "Bijak");
        if (window) {
            XWindowAttributes attributes;
            XGetWindowAttributes(x, window, &attributes);
            viewable = attributes.map_state == IsViewable;
        }
        if (!viewable) std::this_thread::sleep_for(25ms);
    }
    EXPECT_NE(window, 0u) << "no window titled Bijak";
    EXPECT_TRUE(viewable) << "the window never showed";
    if (window) {
        // What a window manager sends when the close button is pressed.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &e);
        XFlush(x);
    }
    EXPECT_EQ(WaitExit(app, 10s), 0);
    XCloseDisplay(x);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    fs::remove_all(data);
}

}  // namespace
