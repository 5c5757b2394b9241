// Start-up of several programs side by side, each timed from its start to its window's first
// paint, as the X server sees it.
//
//   kelvorin_startup_compare [--rounds N] [--settle-ms M] [--trace] LABEL PROGRAM ...
//
// The first program is the one under study; the others are yardsticks. Each round starts
// every program once, in an order that rotates from round to round, so slow phases of a
// shared machine fall on all of them alike. One warm-up round is not counted.
//
// The first paint is taken from X events, the same way for every program and with no
// polling: a DAMAGE object on the root window reports every drawing into any window on the
// screen, and the first drawing after one of the program's top-level windows was mapped is
// its first paint. Windows whose background is None (Qt's, and the X11 yardstick's) are
// not painted by the server when mapped, so that drawing is the program's own. The program
// runs on for a short while after its first paint and is then ended; its peak resident
// memory comes from wait4.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace kelvorin {
namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string Label;
    std::string Path;
    std::vector<double> FirstPaintMs;
    std::vector<double> PeakRssKiB;
    std::vector<double> CpuMs;
};

struct Options {
    int Rounds = 81;
    int SettleMs = 200;
    bool Trace = false;
    std::vector<Program> Programs;
};

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: kelvorin_startup_compare [--rounds N] [--settle-ms M] [--trace] "
                         "LABEL PROGRAM [LABEL PROGRAM ...]\n");
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        if (option == "--trace") {
            options.Trace = true;
        } else if (option == "--rounds" && i + 1 < argc) {
            options.Rounds = std::atoi(argv[++i]);
        } else if (option == "--settle-ms" && i + 1 < argc) {
            options.SettleMs = std::atoi(argv[++i]);
        } else {
            Usage();
        }
    }
    if ((argc - i) < 2 || (argc - i) % 2 != 0 || options.Rounds < 1 || options.SettleMs < 0) {
        Usage();
    }
    for (; i < argc; i += 2) {
        options.Programs.push_back({argv[i], argv[i + 1], {}, {}, {}});
    }
    return options;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The X server as the watcher sees it: every top-level window made, mapped or destroyed,
// and every drawing on the screen.
class ScreenWatch {
public:
    ScreenWatch() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            throw std::runtime_error("cannot connect to the X display (run under xvfb-run -a)");
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;

        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) {
            throw std::runtime_error("the X server has no DAMAGE extension");
        }
        damageEventBase_ = damage->first_event;
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
        damage_ = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        Sync();
    }

    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    ~ScreenWatch() { xcb_disconnect(connection_); }

    int Descriptor() const { return xcb_get_file_descriptor(connection_); }

    // A round trip: every request sent before it has been carried out, and every event it
    // caused is queued on this connection.
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Forgets what has been drawn and every event so far.
    void Forget() {
        xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
        Sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }

    enum class Kind { Created, Mapped, Destroyed, Drawn, Other };
    struct Event {
        Kind What = Kind::Other;
        xcb_window_t Window = XCB_NONE;
        xcb_rectangle_t Area{};
    };

    // The next queued event, if any; never waits.
    bool Next(Event& out) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
            xcb_poll_for_event(connection_), &std::free);
        if (!event) {
            if (xcb_connection_has_error(connection_) != 0) {
                throw std::runtime_error("the X connection broke");
            }
            return false;
        }
        const int type = event->response_type & 0x7f;
        out = Event{};
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
            out = {Kind::Created, created->window, {}};
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            out = {Kind::Mapped, mapped->window, {}};
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event.get());
            out = {Kind::Destroyed, destroyed->window, {}};
        } else if (type == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
            const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            out = {Kind::Drawn, drawn->drawable, drawn->area};
        }
        return true;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_damage_damage_t damage_ = XCB_NONE;
    int damageEventBase_ = 0;
};

const char* KindName(ScreenWatch::Kind kind) {
    switch (kind) {
    case ScreenWatch::Kind::Created:
        return "created";
    case ScreenWatch::Kind::Mapped:
        return "mapped";
    case ScreenWatch::Kind::Destroyed:
        return "destroyed";
    case ScreenWatch::Kind::Drawn:
        return "drawn";
    case ScreenWatch::Kind::Other:
        break;
    }
    return "other";
}

struct Start {
    double FirstPaintMs = 0;
    double PeakRssKiB = 0;
    // Processor time of the whole run, user and system; an idle window adds next to none
    // after its first paint, and it suffers less than wall time from a busy machine.
    double CpuMs = 0;
};

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Starts the program, waits for its first paint, lets it run on for the settling time, ends
// it and waits until the server has taken its windows away.
Start MeasureOne(ScreenWatch& screen, const Program& program, const Options& options) {
    screen.Forget();
    char* const arguments[] = {const_cast<char*>(program.Path.c_str()), nullptr};

    const Clock::time_point started = Clock::now();
    pid_t pid = 0;
    if (const int error =
            posix_spawn(&pid, program.Path.c_str(), nullptr, nullptr, arguments, environ);
        error != 0) {
        throw std::runtime_error("cannot start " + program.Path + ": " + std::strerror(error));
    }

    std::set<xcb_window_t> windows; // the program's top-level windows still on the server
    bool mapped = false;
    Clock::time_point painted{};
    Clock::time_point deadline = started + std::chrono::seconds(20);
    bool ended = false;
    int status = 0;
    rusage usage{};

    while (true) {
        ScreenWatch::Event event;
        while (screen.Next(event)) {
            if (options.Trace) {
                std::fprintf(stderr, "%9.3f ms %-9s window 0x%x area %dx%d+%d+%d\n",
                             Milliseconds(Clock::now() - started), KindName(event.What),
                             event.Window, event.Area.width, event.Area.height, event.Area.x,
                             event.Area.y);
            }
            switch (event.What) {
            case ScreenWatch::Kind::Created:
                windows.insert(event.Window);
                break;
            case ScreenWatch::Kind::Mapped:
                mapped = mapped || windows.count(event.Window) != 0;
                break;
            case ScreenWatch::Kind::Destroyed:
                windows.erase(event.Window);
                break;
            case ScreenWatch::Kind::Drawn:
                if (mapped && painted == Clock::time_point{} && event.Area.width > 0 &&
                    event.Area.height > 0) {
                    painted = Clock::now();
                    deadline = painted + std::chrono::milliseconds(options.SettleMs);
                }
                break;
            case ScreenWatch::Kind::Other:
                break;
            }
        }
        if (ended) {
            if (windows.empty()) {
                break;
            }
        } else if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            ended = true;
            if (painted == Clock::time_point{}) {
                throw std::runtime_error(program.Path + " ended before its first paint");
            }
            continue; // its windows go with it; wait for the server to say so
        } else if (Clock::now() >= deadline) {
            if (painted == Clock::time_point{}) {
                kill(pid, SIGKILL);
                throw std::runtime_error(program.Path + " showed no paint within 20 s");
            }
            kill(pid, SIGTERM);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            ended = true;
            deadline = Clock::now() + std::chrono::seconds(5);
            continue;
        }
        if (ended && Clock::now() >= deadline) {
            throw std::runtime_error(program.Path + ": its windows outlived it");
        }
        // Waits for the next X event; the timeout only bounds how late an early end of the
        // program or the settling time is noticed, never when the paint is seen.
        pollfd descriptor{screen.Descriptor(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count() + 1, 50)));
    }
    return {Milliseconds(painted - started), static_cast<double>(usage.ru_maxrss),
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Quartile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double place = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(place);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (place - static_cast<double>(below)) * (values[above] - values[below]);
}

void Report(const Options& options) {
    const Program& subject = options.Programs.front();
    const double subjectMs = Median(subject.FirstPaintMs);
    const double subjectKiB = Median(subject.PeakRssKiB);
    const double subjectCpuMs = Median(subject.CpuMs);
    int width = 7;
    for (const Program& program : options.Programs) {
        width = std::max(width, static_cast<int>(program.Label.size()));
    }
    std::printf("Start-up to the first paint, %d alternating rounds: medians, the first paint with "
                "its interquartile range;\nprocessor is user and system time of the whole run. "
                "Ratios: %s's median over the program's.\n\n",
                options.Rounds, subject.Label.c_str());
    std::printf("%-*s  %24s  %10s  %10s   %s\n", width, "program", "first paint", "peak RSS",
                "processor", "ratios: time  memory  processor");
    for (const Program& program : options.Programs) {
        const double ms = Median(program.FirstPaintMs);
        const double kib = Median(program.PeakRssKiB);
        const double cpuMs = Median(program.CpuMs);
        char spread[40];
        std::snprintf(spread, sizeof spread, "(%.1f-%.1f)", Quartile(program.FirstPaintMs, 0.25),
                      Quartile(program.FirstPaintMs, 0.75));
        std::printf("%-*s  %7.1f ms %-13s  %6.1f MiB  %7.1f ms", width, program.Label.c_str(), ms,
                    spread, kib / 1024.0, cpuMs);
        if (&program != &subject) {
            std::printf("   %11.2fx %6.2fx %9.2fx", subjectMs / ms, subjectKiB / kib,
                        subjectCpuMs / cpuMs);
        }
        std::printf("\n");
    }
}

int Run(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    ScreenWatch screen;
    const std::size_t count = options.Programs.size();
    for (int round = 0; round <= options.Rounds; ++round) {
        for (std::size_t i = 0; i < count; ++i) {
            Program& program = options.Programs[(static_cast<std::size_t>(round) + i) % count];
            const Start start = MeasureOne(screen, program, options);
            if (round > 0) { // round 0 warms the caches and is not counted
                program.FirstPaintMs.push_back(start.FirstPaintMs);
                program.PeakRssKiB.push_back(start.PeakRssKiB);
                program.CpuMs.push_back(start.CpuMs);
            }
            if (options.Trace) {
                std::fprintf(stderr, "round %d %s: %.2f ms, %.0f KiB, %.1f ms processor\n", round,
                             program.Label.c_str(), start.FirstPaintMs, start.PeakRssKiB,
                             start.CpuMs);
            }
        }
    }
    Report(options);
    return 0;
}

} // namespace
} // namespace kelvorin

int main(int argc, char** argv) {
    try {
        return kelvorin::Run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kelvorin_startup_compare: %s\n", failure.what());
        return 1;
    }
}
