/*
 * Runner hands each call to Impl, which holds one X connection watching the root window for
 * top-level maps, destroys, client messages and DAMAGE rectangles, plus a fixed child environment
 * rooted in private folders under home. Each run discards stale events, forks and execs the
 * program, and waits for the MapNotify of a window whose _NET_WM_PID is the child's. It can then
 * wait until damage covers that window and a ping comes back. After that it reads VmHWM, ends the
 * child with SIGTERM, takes rusage from wait4, and waits for the window's DestroyNotify so the
 * next run starts from a quiet server.
 */
#include "measure.h"
#include "support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace startup {
namespace {

// The map deadline counts from the instant before fork. The frame, ping and destroy deadlines
// count from the start of their own wait.
constexpr int kMapTimeoutMs = 20000;
constexpr int kFrameTimeoutMs = 20000;
constexpr int kPingTimeoutMs = 5000;
constexpr int kDestroyTimeoutMs = 5000;

// Returns the number after "Field:" in /proc/<pid>/status, for example 51234 from "VmHWM:   51234
// kB". Returns -1 when no line starts with the key, which includes a status file that cannot be
// opened.
long statusField(pid_t pid, const char *field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            std::istringstream rest(line.substr(key.size()));
            long kb = -1;
            rest >> kb;
            return kb;
        }
    }
    return -1;
}

} // namespace

class Runner::Impl {
public:
    Impl(const std::string &display, const std::string &home) : m_home(home)
    {
        m_dpy = XOpenDisplay(display.c_str());
        if (!m_dpy)
            fail("cannot open display " + display);
        m_root = DefaultRootWindow(m_dpy);
        // Substructure: MapNotify/DestroyNotify of top-level windows.
        // Structure: the ping replies, which clients send to the root.
        XSelectInput(m_dpy, m_root, SubstructureNotifyMask | StructureNotifyMask);
        m_netWmPid = XInternAtom(m_dpy, "_NET_WM_PID", False);
        m_wmProtocols = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
        m_netWmPing = XInternAtom(m_dpy, "_NET_WM_PING", False);
        int damageError = 0;
        // The event base is kept because DAMAGE events arrive as base + XDamageNotify, and
        // waitForFrame matches them that way.
        if (!XDamageQueryExtension(m_dpy, &m_damageEventBase, &damageError))
            fail("the X server has no DAMAGE extension");
        // Every drawing on the screen, as rectangles in root coordinates.
        m_damage = XDamageCreate(m_dpy, m_root, XDamageReportRawRectangles);
        // The sync makes the input selection and the damage object take effect on the server
        // before the first run forks.
        XSync(m_dpy, False);

        // All runs share these folders. Whatever one run of a program leaves in them, such as
        // caches, is there for its later runs.
        makeDir(home + "/home");
        makeDir(home + "/config");
        makeDir(home + "/cache");
        makeDir(home + "/data");
        makeDir(home + "/runtime");
        const char *path = std::getenv("PATH");
        // This list is the child's entire environment, so nothing else from the parent's
        // environment reaches it. PATH falls back to /usr/bin:/bin when the parent has none.
        m_env = {
            "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
            "HOME=" + home + "/home",
            "XDG_CONFIG_HOME=" + home + "/config",
            "XDG_CACHE_HOME=" + home + "/cache",
            "XDG_DATA_HOME=" + home + "/data",
            "XDG_RUNTIME_DIR=" + home + "/runtime",
            "LANG=C.UTF-8",
            // No session bus, as on a bare X server; without an address libdbus
            // would fork to autolaunch one from a Qt thread during start-up.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home + "/no-session-bus",
        };
    }
    ~Impl()
    {
        if (m_dpy) {
            XDamageDestroy(m_dpy, m_damage);
            XCloseDisplay(m_dpy);
        }
    }
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    Sample run(const std::string &program, bool untilFrame, int extraWaitMs)
    {
        // envp and argv point into strings owned by m_env and arg0, and they are built before
        // fork, so the child only needs execve.
        std::vector<char *> envp;
        for (std::string &e : m_env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program;
        char *argv[] = {arg0.data(), nullptr};
        // Without this drain, an earlier run's MapNotify, damage or DestroyNotify still in the
        // queue could be taken for this run's.
        drainEvents();

        Sample s;
        // The clock starts before fork, so mapMs includes fork and exec.
        const double start = nowMs();
        const pid_t pid = fork();
        if (pid < 0)
            fail("fork failed");
        if (pid == 0) {
            // Only stdin and stdout go to /dev/null; stderr stays shared. A failed execve exits
            // with 127, which waitForMap reports as the program ending before it mapped a window.
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
            }
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }

        const Window window = waitForMap(pid, start, s.mapMs);
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(m_dpy, window, &attrs)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            fail("the mapped window has gone");
        }
        s.width = attrs.width;
        s.height = attrs.height;
        // With untilFrame false, frameMs stays 0 and no ping is sent.
        if (untilFrame) {
            waitForFrame(pid, attrs, start, s.frameMs);
            // The ping round trip shows the program is back in its event loop before its memory is
            // read.
            ping(pid, window, 1);
        }
        if (extraWaitMs > 0)
            usleep(static_cast<useconds_t>(extraWaitMs) * 1000);
        // VmHWM must be read while the process is alive, because /proc/<pid>/status goes away once
        // it is reaped.
        s.hwmKb = statusField(pid, "VmHWM");
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid)
            fail("wait4 failed");
        // A program that catches SIGTERM and exits on its own fails the run here.
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
            fail(program + " did not end by SIGTERM (status " + std::to_string(status) + ")");
        s.maxrssKb = usage.ru_maxrss;
        // Example: a user time of 0 s 250000 µs and a system time of 0 s 50000 µs give 300000 /
        // 1e3 = 300 ms.
        s.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                  + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        waitForDestroy(window);
        return s;
    }

private:
    void drainEvents()
    {
        // The sync first makes every event the server has sent so far sit in the queue, so the
        // loop discards all of them.
        XSync(m_dpy, False);
        while (XPending(m_dpy) > 0) {
            XEvent e;
            XNextEvent(m_dpy, &e);
        }
    }

    // Blocks for the next event until deadline; false on time-out.
    bool nextEvent(double deadline, XEvent &e)
    {
        // The wait polls in slices of at most 100 ms and rechecks the deadline after each one. A
        // deadline 250 ms away waits 100, 100, then 50 ms.
        while (XPending(m_dpy) == 0) {
            const int left = static_cast<int>(deadline - nowMs());
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&p, 1, std::min(left, 100));
        }
        XNextEvent(m_dpy, &e);
        return true;
    }

    // Returns -1 unless the property is exactly one 32-bit cardinal. Xlib hands format-32 data
    // back as longs, hence the long read.
    long windowPid(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_dpy, w, m_netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data)
                == Success
            && data && format == 32 && count == 1)
            pid = *reinterpret_cast<long *>(data);
        if (data)
            XFree(data);
        return pid;
    }

    Window waitForMap(pid_t pid, double start, double &elapsedMs)
    {
        const double deadline = start + kMapTimeoutMs;
        for (;;) {
            XEvent e;
            if (!nextEvent(deadline, e)) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                    fail("the program ended before mapping a window");
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                fail("no window was mapped within " + std::to_string(kMapTimeoutMs) + " ms");
            }
            // Only unredirected maps of the root's children count, which skips override-redirect
            // windows such as menus and tooltips.
            if (e.type != MapNotify || e.xmap.event != m_root || e.xmap.override_redirect)
                continue;
            // The time is taken before the property round trip, so the pid lookup is not counted
            // in mapMs.
            const double at = nowMs();
            if (windowPid(e.xmap.window) == pid) {
                elapsedMs = at - start;
                return e.xmap.window;
            }
        }
    }

    // Until the drawing since the map covers the whole window.
    void waitForFrame(pid_t pid, const XWindowAttributes &attrs, double start, double &elapsedMs)
    {
        // The region builds up every damage rectangle seen after the map, from any client, until
        // it contains the whole window.
        Region drawn = XCreateRegion();
        const double deadline = nowMs() + kFrameTimeoutMs;
        for (;;) {
            XEvent e;
            if (!nextEvent(deadline, e)) {
                XDestroyRegion(drawn);
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                fail("the window was not drawn within " + std::to_string(kFrameTimeoutMs) + " ms");
            }
            if (e.type != m_damageEventBase + XDamageNotify)
                continue;
            const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
            XRectangle r{d.area.x, d.area.y, d.area.width, d.area.height};
            XUnionRectWithRegion(&r, drawn, drawn);
            // attrs.x and attrs.y are relative to the window's parent, so they match the damage's
            // root coordinates only while that parent is the root.
            if (XRectInRegion(drawn, attrs.x, attrs.y, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height))
                == RectangleIn) {
                elapsedMs = nowMs() - start;
                XDestroyRegion(drawn);
                return;
            }
        }
    }

    void ping(pid_t pid, Window w, long serial)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = m_wmProtocols;
        e.xclient.format = 32;
        // These are the three data fields of a _NET_WM_PING: the protocol atom, a value the client
        // echoes (here a serial), and the window.
        e.xclient.data.l[0] = static_cast<long>(m_netWmPing);
        e.xclient.data.l[1] = serial;
        e.xclient.data.l[2] = static_cast<long>(w);
        XSendEvent(m_dpy, w, False, NoEventMask, &e);
        XFlush(m_dpy);
        const double deadline = nowMs() + kPingTimeoutMs;
        for (;;) {
            XEvent r;
            if (!nextEvent(deadline, r)) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                fail("the program did not answer _NET_WM_PING");
            }
            // A reply must echo all three fields, so unrelated client messages on the root are
            // skipped.
            if (r.type == ClientMessage && r.xclient.message_type == m_wmProtocols
                && static_cast<Atom>(r.xclient.data.l[0]) == m_netWmPing
                && r.xclient.data.l[1] == serial && static_cast<Window>(r.xclient.data.l[2]) == w)
                return;
        }
    }

    // The next run starts only once the server has let go of this one.
    void waitForDestroy(Window w)
    {
        // The child has already been reaped here, so a time-out only reports the failure and has
        // nothing to kill.
        const double deadline = nowMs() + kDestroyTimeoutMs;
        for (;;) {
            XEvent e;
            if (!nextEvent(deadline, e))
                fail("the window was not destroyed after the program ended");
            if (e.type == DestroyNotify && e.xdestroywindow.window == w)
                return;
        }
    }

    Display *m_dpy = nullptr;
    Window m_root = 0;
    Atom m_netWmPid = 0;
    Atom m_wmProtocols = 0;
    Atom m_netWmPing = 0;
    int m_damageEventBase = 0;
    Damage m_damage = 0;
    std::string m_home;
    std::vector<std::string> m_env;
};

Runner::Runner(const std::string &display, const std::string &home)
    : m_impl(std::make_unique<Impl>(display, home))
{
}

Runner::~Runner() = default;

Sample Runner::run(const std::string &program, bool untilFrame, int extraWaitMs)
{
    return m_impl->run(program, untilFrame, extraWaitMs);
}

} // namespace startup
