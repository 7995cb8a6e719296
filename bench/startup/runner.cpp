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

#include "measure.h"
#include "support.h"
#include "xserver.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace startup;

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
