// Start-up time and peak memory of windowed programs, run in turns under one
// private X server (Xvfb -noreset), each with a private HOME and XDG folders.
//
//   vallorn-startup-runner [--runs N] [--warmups N] [--until frame|map]
//                          [--verbose] PROGRAM... BASELINE
//
// For each run the clock starts just before fork() and stops twice: when the
// X server reports the MapNotify of the program's top-level window (found by
// its _NET_WM_PID), and when DAMAGE reports that the whole window has been
// drawn (its first frame). After one _NET_WM_PING round trip, so that the
// program is back in its event loop, its VmHWM is read and it is ended with
// SIGTERM; wait4() gives ru_maxrss and the CPU time. Every program is treated
// alike; ratios are against the last one.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMapTimeoutMs = 20000;
constexpr int kFrameTimeoutMs = 20000;
constexpr int kPingTimeoutMs = 5000;
constexpr int kDestroyTimeoutMs = 5000;

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

struct Options {
    int runs = 31;
    int warmups = 1;
    bool untilFrame = true;
    bool verbose = false;
    int extraWaitMs = 0;
    std::string xvfb = "Xvfb";
    std::vector<std::string> programs; // the last one is the baseline
};

void usage()
{
    std::fprintf(stderr,
                 "usage: vallorn-startup-runner [--runs N] [--warmups N] [--until frame|map]\n"
                 "                              [--extra-wait-ms N] [--xvfb PATH] [--verbose]\n"
                 "                              PROGRAM... BASELINE\n"
                 "--until map ends each program as soon as its window is mapped.\n"
                 "--extra-wait-ms only checks that no memory growth comes after the end point.\n");
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--runs")
            o.runs = std::stoi(value());
        else if (a == "--warmups")
            o.warmups = std::stoi(value());
        else if (a == "--until") {
            const std::string v = value();
            if (v != "frame" && v != "map")
                fail("--until takes frame or map");
            o.untilFrame = v == "frame";
        } else if (a == "--xvfb")
            o.xvfb = value();
        else if (a == "--extra-wait-ms")
            o.extraWaitMs = std::stoi(value());
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else
            programs.push_back(a);
    }
    if (programs.size() < 2 || o.runs < 1 || o.warmups < 0) {
        usage();
        std::exit(2);
    }
    o.programs = programs;
    return o;
}

std::string makeTempDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/vallorn-startup-XXXXXX";
    if (!mkdtemp(templ.data()))
        fail("mkdtemp failed: " + std::string(std::strerror(errno)));
    return templ;
}

void makeDir(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        fail("mkdir " + path + ": " + std::strerror(errno));
}

void removeTree(const std::string &path)
{
    // Only our own mkdtemp folder; the programs may have left caches in it.
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", "--", path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

class XServer {
public:
    XServer(const std::string &xvfb, const std::string &logPath)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            fail("pipe failed");
        m_pid = fork();
        if (m_pid < 0)
            fail("fork failed");
        if (m_pid == 0) {
            // The write end must survive exec; the read end must not.
            const int writeFd = fcntl(fds[1], F_DUPFD, 3);
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            const std::string fd = std::to_string(writeFd);
            execlp(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten",
                   "tcp", "-screen", "0", "1280x1024x24", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        const double deadline = nowMs() + 20000;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            const int left = static_cast<int>(deadline - nowMs());
            if (left <= 0 || poll(&p, 1, left) <= 0)
                fail("Xvfb did not report its display (see " + logPath + ")");
            char c = 0;
            const ssize_t n = read(fds[0], &c, 1);
            if (n <= 0)
                fail("Xvfb ended before reporting its display (see " + logPath + ")");
            if (c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        m_display = ":" + number;
    }
    ~XServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

struct Sample {
    double mapMs = 0;
    double frameMs = 0; // 0 with --until map
    long hwmKb = 0;    // VmHWM just before SIGTERM
    long maxrssKb = 0; // ru_maxrss from wait4
    double cpuMs = 0;  // user + system time from wait4
    int width = 0;
    int height = 0;
};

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

class Runner {
public:
    Runner(const std::string &display, const std::string &home) : m_home(home)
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
        if (!XDamageQueryExtension(m_dpy, &m_damageEventBase, &damageError))
            fail("the X server has no DAMAGE extension");
        // Every drawing on the screen, as rectangles in root coordinates.
        m_damage = XDamageCreate(m_dpy, m_root, XDamageReportRawRectangles);
        XSync(m_dpy, False);

        makeDir(home + "/home");
        makeDir(home + "/config");
        makeDir(home + "/cache");
        makeDir(home + "/data");
        makeDir(home + "/runtime");
        const char *path = std::getenv("PATH");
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
    ~Runner()
    {
        if (m_dpy) {
            XDamageDestroy(m_dpy, m_damage);
            XCloseDisplay(m_dpy);
        }
    }
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    Sample run(const std::string &program, bool untilFrame, int extraWaitMs)
    {
        std::vector<char *> envp;
        for (std::string &e : m_env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program;
        char *argv[] = {arg0.data(), nullptr};
        drainEvents();

        Sample s;
        const double start = nowMs();
        const pid_t pid = fork();
        if (pid < 0)
            fail("fork failed");
        if (pid == 0) {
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
        if (untilFrame) {
            waitForFrame(pid, attrs, start, s.frameMs);
            ping(pid, window, 1);
        }
        if (extraWaitMs > 0)
            usleep(static_cast<useconds_t>(extraWaitMs) * 1000);
        s.hwmKb = statusField(pid, "VmHWM");
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid)
            fail("wait4 failed");
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
            fail(program + " did not end by SIGTERM (status " + std::to_string(status) + ")");
        s.maxrssKb = usage.ru_maxrss;
        s.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                  + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        waitForDestroy(window);
        return s;
    }

private:
    void drainEvents()
    {
        XSync(m_dpy, False);
        while (XPending(m_dpy) > 0) {
            XEvent e;
            XNextEvent(m_dpy, &e);
        }
    }

    // Blocks for the next event until deadline; false on time-out.
    bool nextEvent(double deadline, XEvent &e)
    {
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
            if (e.type != MapNotify || e.xmap.event != m_root || e.xmap.override_redirect)
                continue;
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
            if (r.type == ClientMessage && r.xclient.message_type == m_wmProtocols
                && static_cast<Atom>(r.xclient.data.l[0]) == m_netWmPing
                && r.xclient.data.l[1] == serial && static_cast<Window>(r.xclient.data.l[2]) == w)
                return;
        }
    }

    // The next run starts only once the server has let go of this one.
    void waitForDestroy(Window w)
    {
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

template <typename T>
double median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? static_cast<double>(v[n / 2])
                 : (static_cast<double>(v[n / 2 - 1]) + static_cast<double>(v[n / 2])) / 2.0;
}

struct Series {
    std::string name;
    std::vector<double> mapMs;
    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    std::vector<double> hwmKb;
    std::vector<double> maxrssKb;
};

std::string baseName(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const Options o = parseOptions(argc, argv);
        for (const std::string &p : o.programs) {
            if (access(p.c_str(), X_OK) != 0)
                fail(p + " is not an executable file");
        }
        const std::string temp = makeTempDir();
        struct Cleanup {
            std::string dir;
            ~Cleanup() { removeTree(dir); }
        } cleanup{temp};

        XServer server(o.xvfb, temp + "/xvfb.log");
        Runner runner(server.display(), temp);

        const int n = static_cast<int>(o.programs.size());
        std::vector<Series> series(static_cast<std::size_t>(n));
        for (int p = 0; p < n; ++p)
            series[p].name = baseName(o.programs[p]);

        for (int i = 0; i < o.warmups; ++i)
            for (int p = 0; p < n; ++p)
                runner.run(o.programs[p], o.untilFrame, o.extraWaitMs);

        if (o.verbose)
            std::printf("%-4s %-24s %9s %9s %9s %10s %10s %9s\n", "run", "program", "map ms",
                        "frame ms", "CPU ms", "VmHWM kB", "maxrss kB", "size");
        for (int i = 0; i < o.runs; ++i) {
            // Each round starts with another program, so none always follows the same one.
            for (int k = 0; k < n; ++k) {
                const int p = (i + k) % n;
                const Sample s = runner.run(o.programs[p], o.untilFrame, o.extraWaitMs);
                Series &out = series[p];
                out.mapMs.push_back(s.mapMs);
                out.frameMs.push_back(s.frameMs);
                out.cpuMs.push_back(s.cpuMs);
                out.hwmKb.push_back(static_cast<double>(s.hwmKb));
                out.maxrssKb.push_back(static_cast<double>(s.maxrssKb));
                if (o.verbose)
                    std::printf("%-4d %-24s %9.2f %9.2f %9.2f %10ld %10ld %4dx%d\n", i + 1,
                                out.name.c_str(), s.mapMs, s.frameMs, s.cpuMs, s.hwmKb,
                                s.maxrssKb, s.width, s.height);
            }
        }

        std::printf("runs per program: %d, interleaved, after %d discarded warm-up run%s each;"
                    " memory read %s\n",
                    o.runs, o.warmups, o.warmups == 1 ? "" : "s",
                    o.untilFrame ? "after the first full frame" : "at the map");
        std::printf("%-24s %9s %9s %9s %9s %9s %11s %11s\n", "medians", "map ms", "map min",
                    "map max", "frame ms", "CPU ms", "VmHWM kB", "maxrss kB");
        std::vector<std::array<double, 5>> med(static_cast<std::size_t>(n));
        for (int p = 0; p < n; ++p) {
            const Series &s = series[p];
            med[p] = {median(s.mapMs), median(s.frameMs), median(s.cpuMs), median(s.hwmKb),
                      median(s.maxrssKb)};
            std::printf("%-24s %9.2f %9.2f %9.2f %9.2f %9.2f %11.0f %11.0f\n", s.name.c_str(),
                        med[p][0], *std::min_element(s.mapMs.begin(), s.mapMs.end()),
                        *std::max_element(s.mapMs.begin(), s.mapMs.end()), med[p][1], med[p][2],
                        med[p][3], med[p][4]);
        }
        const auto &base = med[static_cast<std::size_t>(n - 1)];
        for (int p = 0; p + 1 < n; ++p) {
            auto ratio = [&](int i) { return base[i] > 0 ? med[p][i] / base[i] : 0.0; };
            std::printf("ratio %s/%s: map %.3f", series[p].name.c_str(),
                        series[n - 1].name.c_str(), ratio(0));
            if (o.untilFrame)
                std::printf(", first frame %.3f", ratio(1));
            std::printf(", CPU %.3f, peak RSS VmHWM %.3f, maxrss %.3f\n", ratio(2), ratio(3),
                        ratio(4));
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vallorn-startup-runner: %s\n", e.what());
        return 1;
    }
}
