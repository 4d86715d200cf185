// Starts a player, watches the X screen while it plays one clip and prints its figures as
// key=value lines:
//   window_ms       process start -> its first top-level window mapped
//   first_frame_ms  process start (with --driver: the driver's SIGUSR1, sent when the file has
//                   been chosen) -> the first paint of a clip frame over the window
//   frames_shown    how many of the clip's frames were painted over the window, each read back
//                   from the screen by its number (frame_index.h), from the first frame for the
//                   clip's length + 0.5 s; the picture repeats, and which repeat a paint shows is
//                   told by when it comes: the one nearest the frame due then (--fps a second on
//                   from the frame shown before)
//   frames_dropped  expected frames - frames shown (never below 0)
//   paints          every paint of a frame over the window in that time, repaints included
//   missing_frames  the numbers of the first ten frames never shown, or "none"
//   jitter_p99_ms   99th percentile of how far each interval between two frames shown one after
//                   the other (frame n, then n + 1) is from one frame's time, 1 / --fps
//   stall_ms        the longest time between two new frames on the screen, once the first
//                   second of playback has been shown
//   start_stall_ms  the same within the first second, where a player may start over (Kestravel
//                   seeks back to the start when the graph reports its first clock)
//   cpu_per_s       the player's utime+stime per second of playback, over the CPU window: from the
//                   first frame (and the driver's end) to --cpu-window seconds after the first frame
//   xserver_cpu_per_s  the same for the X server (--server-pid), which does the final copies
//   peak_rss_mib    the player's VmHWM as last read before it ended
// The player's own output goes to standard error. Exit status: 0 figures printed; 1 the
// measurement failed; 2 the player died or failed.
#include "frame_index.h"
#include "process_stats.h"
#include "screen_watch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Options {
    int expectedFrames = 900;
    double clipSeconds = 30;
    double fps = 30;
    double cpuWindowSeconds = 29.5;   // the reference players quit at the clip's end
    std::string driver;              // run once the window is mapped; see first_frame_ms
    std::string eventsPath;          // map/unmap/configure/paint lines, for the driver and for us
    pid_t serverPid = 0;
    std::vector<char*> command;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr,
        "usage: playback_probe [--frames N] [--seconds S] [--fps F] [--cpu-window S] [--driver CMD]\n"
        "                      [--events FILE] [--server-pid PID] -- PROGRAM [ARGS...]\n");
    std::exit(1);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc)
            usage();
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--frames") options.expectedFrames = std::stoi(value);
        else if (name == "--seconds") options.clipSeconds = std::stod(value);
        else if (name == "--fps") options.fps = std::stod(value);
        else if (name == "--cpu-window") options.cpuWindowSeconds = std::stod(value);
        else if (name == "--driver") options.driver = value;
        else if (name == "--events") options.eventsPath = value;
        else if (name == "--server-pid") options.serverPid = pid_t(std::stoi(value));
        else usage();
    }
    for (++i; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty())
        usage();
    options.command.push_back(nullptr);
    return options;
}

// Runs the command in a process group of its own, so ending the group ends what it started.
pid_t spawn(const std::vector<char*>& command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);       // no player outlives a probe that died
        dup2(STDERR_FILENO, STDOUT_FILENO);   // standard output carries only the figures
        execvp(command[0], command.data());
        std::perror(command[0]);
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

// When the driver's SIGUSR1 came, in steady-clock ticks; 0 until then.
std::atomic<Clock::rep> openedTicks = 0;
static_assert(std::atomic<Clock::rep>::is_always_lock_free);

void onOpened(int) { openedTicks = Clock::now().time_since_epoch().count(); }

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
long millis(Clock::duration d) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// One played clip, from the start of the player to the end of the counting window.
class Session {
public:
    Session(const Options& options, ScreenWatch& screen);
    ~Session() { if (m_events) std::fclose(m_events); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int run();

private:
    std::optional<Clock::time_point> openedAt() const;
    void mapped(Window window, bool overrideRedirect, const ScreenRect& rect);
    void configured(Window window, const ScreenRect& rect);
    void unmapped(Window window);
    void damaged(const ScreenRect& rect, Time serverMs);
    void windowPainted();
    int frameNumber(int readModuloCycle, Clock::time_point now) const;
    void startDriver();
    void sampleCpu(double& player, double& server) const;
    void log(const std::string& line);
    int finish(int status);

    const Options& m_options;
    ScreenWatch& m_screen;
    std::FILE* m_events = nullptr;
    pid_t m_player = 0, m_driver = 0;
    bool m_driverDone = false;
    Clock::time_point m_start;
    Window m_window = 0;
    ScreenRect m_windowRect;
    std::optional<Clock::time_point> m_mappedAt, m_firstFrameAt, m_cpuFrom;
    bool m_counting = false;
    int m_paints = 0;
    std::vector<bool> m_framesSeen;   // by the clip's frame number
    std::optional<int> m_lastFrame;   // the newest frame shown, and when it came
    Clock::time_point m_lastFrameAt;
    std::vector<double> m_jitterMs;   // |interval - frame time| from frame n to n + 1
    double m_stallMs = 0, m_startStallMs = 0;
    Time m_burstMs = 0;   // server time of the burst of drawing being gathered
    long m_burstArea = 0;
    bool m_burstCounted = false;
    std::int64_t m_peakKiB = 0;
    double m_cpuFromPlayer = 0, m_cpuFromServer = 0;
    double m_cpuPerSecond = -1, m_serverCpuPerSecond = -1;
};

Session::Session(const Options& options, ScreenWatch& screen) : m_options(options), m_screen(screen)
{
    if (!options.eventsPath.empty())
        m_events = std::fopen(options.eventsPath.c_str(), "w");
    screen.OnMap = [this](Window w, bool overrideRedirect, const ScreenRect& r) { mapped(w, overrideRedirect, r); };
    screen.OnConfigure = [this](Window w, const ScreenRect& r) { configured(w, r); };
    screen.OnUnmap = [this](Window w) { unmapped(w); };
    screen.OnDamage = [this](const ScreenRect& r, Time serverMs) { damaged(r, serverMs); };
}

std::optional<Clock::time_point> Session::openedAt() const
{
    if (m_options.driver.empty())
        return m_start;
    if (const Clock::rep ticks = openedTicks)
        return Clock::time_point(Clock::duration(ticks));
    return std::nullopt;
}

void Session::log(const std::string& line)
{
    if (!m_events)
        return;
    std::fprintf(m_events, "%s\n", line.c_str());
    std::fflush(m_events);
}

std::string text(const ScreenRect& r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " "
        + std::to_string(r.height);
}

void Session::mapped(Window window, bool overrideRedirect, const ScreenRect& rect)
{
    log("map " + std::to_string(window) + " " + std::to_string(overrideRedirect) + " " + text(rect));
    if (m_window || overrideRedirect)
        return;
    m_window = window;
    m_windowRect = rect;
    m_mappedAt = Clock::now();
}

void Session::configured(Window window, const ScreenRect& rect)
{
    if (window != m_window)
        return;
    m_windowRect = rect;
    log("configure " + std::to_string(window) + " " + text(rect));
}

void Session::unmapped(Window window)
{
    log("unmap " + std::to_string(window));
    if (window == m_window)
        m_counting = false;   // what shows through now is not the player's
}

// A paint covers the window when the rectangles drawn over it within 2 ms cover 40 % of its part
// on the screen.
void Session::damaged(const ScreenRect& rect, Time serverMs)
{
    const ScreenRect visible = m_windowRect.Intersected(m_screen.Screen());
    const long area = rect.Intersected(visible).Area();
    if (!m_window || area == 0)
        return;
    if (serverMs - m_burstMs > 2) {
        m_burstMs = serverMs;
        m_burstArea = 0;
        m_burstCounted = false;
    }
    m_burstArea += area;
    if (!m_burstCounted && m_burstArea * 10 >= visible.Area() * 4) {
        m_burstCounted = true;
        windowPainted();
    }
}

void Session::windowPainted()
{
    if (!openedAt())
        return;
    const ScreenRect r = m_windowRect.Intersected(m_screen.Screen());
    const auto frame = ClipFrameIndex(m_screen.ReadRow(r.x, r.y + r.height * 2 / 5, r.width));
    if (!frame)   // not the clip's picture: the window before the first frame, a sink clearing
        return;
    if (!m_firstFrameAt) {
        m_firstFrameAt = Clock::now();
        m_counting = true;
    }
    if (!m_counting)
        return;
    ++m_paints;
    const Clock::time_point now = Clock::now();
    const int number = frameNumber(*frame, now);
    if (number < 0)
        return;
    if (std::size_t(number) >= m_framesSeen.size())
        m_framesSeen.resize(std::size_t(number) + 1);
    log("paint " + std::to_string(millis(now - m_start)) + " " + std::to_string(number));
    if (m_framesSeen[std::size_t(number)])
        return;   // a repaint
    m_framesSeen[std::size_t(number)] = true;
    if (m_lastFrame && number > *m_lastFrame) {
        const double intervalMs = seconds(now - m_lastFrameAt) * 1000;
        double& stall = seconds(m_lastFrameAt - *m_firstFrameAt) < 1 ? m_startStallMs : m_stallMs;
        stall = std::max(stall, intervalMs);
        if (number == *m_lastFrame + 1)
            m_jitterMs.push_back(std::abs(intervalMs - 1000 / m_options.fps));
    }
    if (!m_lastFrame || number > *m_lastFrame) {
        m_lastFrame = number;
        m_lastFrameAt = now;
    }
}

// The picture repeats every ClipFramesPerCycle frames: of the frames that look alike, the one
// nearest the frame due now. The first frame shown counts as the clip's first repeat.
int Session::frameNumber(int readModuloCycle, Clock::time_point now) const
{
    if (!m_lastFrame)
        return readModuloCycle;
    const double due = *m_lastFrame + seconds(now - m_lastFrameAt) * m_options.fps;
    const double cycles = std::round((due - readModuloCycle) / ClipFramesPerCycle);
    return readModuloCycle + int(cycles) * ClipFramesPerCycle;
}

void Session::startDriver()
{
    const std::string window = std::to_string(m_window), probe = std::to_string(getpid());
    setenv("KV_WINDOW", window.c_str(), 1);
    setenv("KV_PROBE_PID", probe.c_str(), 1);
    setenv("KV_EVENTS", m_options.eventsPath.c_str(), 1);
    m_driver = spawn({const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                      const_cast<char*>(m_options.driver.c_str()), nullptr});
}

void Session::sampleCpu(double& player, double& server) const
{
    player = server = 0;
    ReadCpuSeconds(m_player, player);
    if (m_options.serverPid)
        ReadCpuSeconds(m_options.serverPid, server);
}

int Session::run()
{
    m_start = Clock::now();
    m_player = spawn(m_options.command);
    if (m_player < 0) {
        std::perror("fork");
        return 1;
    }
    auto nextPeakRead = m_start;
    std::optional<Clock::time_point> frameDeadline;
    for (;;) {
        m_screen.Pump(Clock::now() + 10ms);
        const auto now = Clock::now();

        int status = 0;
        if (waitpid(m_player, &status, WNOHANG) == m_player) {
            m_player = 0;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && m_firstFrameAt)
                return finish(0);   // a reference player quits at the clip's end
            std::fprintf(stderr, "playback_probe: the player ended (%s %d) before the clip did\n",
                         WIFSIGNALED(status) ? "signal" : "exit status",
                         WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
            return finish(2);
        }
        if (now >= nextPeakRead) {
            ReadPeakResidentKiB(m_player, m_peakKiB);
            nextPeakRead = now + 100ms;
        }
        if (!m_mappedAt && now > m_start + 30s) {
            std::fprintf(stderr, "playback_probe: no window within 30 s\n");
            return finish(1);
        }
        if (m_mappedAt && !m_options.driver.empty() && m_driver == 0 && !m_driverDone)
            startDriver();
        if (m_driver > 0 && waitpid(m_driver, &status, WNOHANG) == m_driver) {
            m_driver = 0;
            m_driverDone = true;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !openedAt()) {
                std::fprintf(stderr, "playback_probe: the driver failed\n");
                return finish(1);
            }
        }
        if (const auto opened = openedAt(); opened && !frameDeadline)
            frameDeadline = now + 30s;
        if (!m_firstFrameAt) {
            if (frameDeadline && now > *frameDeadline) {
                std::fprintf(stderr, "playback_probe: no video frame within 30 s\n");
                return finish(1);
            }
            continue;
        }

        if (!m_cpuFrom && (m_options.driver.empty() || m_driverDone)) {
            m_cpuFrom = now;
            sampleCpu(m_cpuFromPlayer, m_cpuFromServer);
        }
        const double played = seconds(now - *m_firstFrameAt);
        if (m_cpuFrom && m_cpuPerSecond < 0 && played >= m_options.cpuWindowSeconds) {
            double player = 0, server = 0;
            sampleCpu(player, server);
            const double wall = seconds(now - *m_cpuFrom);
            m_cpuPerSecond = (player - m_cpuFromPlayer) / wall;
            m_serverCpuPerSecond = (server - m_cpuFromServer) / wall;
        }
        if (played >= m_options.clipSeconds + 0.5) {
            m_counting = false;
            return finish(0);
        }
    }
}

// Ends the player and a driver still running, then prints what was measured.
int Session::finish(int status)
{
    if (m_player > 0)
        ReadPeakResidentKiB(m_player, m_peakKiB);
    for (pid_t group : {m_player, m_driver}) {
        if (group <= 0)
            continue;
        kill(-group, SIGTERM);
        int waited = 0;
        while (waitpid(group, nullptr, WNOHANG) == 0 && ++waited < 300)
            usleep(10000);
        if (waited == 300) {
            kill(-group, SIGKILL);
            waitpid(group, nullptr, 0);
        }
    }
    auto print = [](const char* key, bool known, double value, const char* format) {
        std::printf("%s=", key);
        if (known) std::printf(format, value);
        else std::printf("n/a");
        std::printf("\n");
    };
    const bool played = bool(m_firstFrameAt);
    const auto opened = openedAt();
    print("window_ms", bool(m_mappedAt), m_mappedAt ? millis(*m_mappedAt - m_start) : 0, "%.0f");
    print("first_frame_ms", played && opened, played && opened ? millis(*m_firstFrameAt - *opened) : 0, "%.0f");
    const int shown = int(std::count(m_framesSeen.begin(), m_framesSeen.end(), true));
    print("frames_shown", played, shown, "%.0f");
    print("frames_dropped", played, std::max(0, m_options.expectedFrames - shown), "%.0f");
    print("paints", played, m_paints, "%.0f");
    std::sort(m_jitterMs.begin(), m_jitterMs.end());
    const bool timed = !m_jitterMs.empty();
    print("jitter_p99_ms", timed,
          timed ? m_jitterMs[std::min(m_jitterMs.size() - 1, m_jitterMs.size() * 99 / 100)] : 0,
          "%.1f");
    print("stall_ms", timed, m_stallMs, "%.0f");
    print("start_stall_ms", timed, m_startStallMs, "%.0f");
    std::string missing;
    for (int frame = 0, listed = 0; played && frame < m_options.expectedFrames && listed < 10; ++frame)
        if (std::size_t(frame) >= m_framesSeen.size() || !m_framesSeen[std::size_t(frame)]) {
            missing += (listed++ ? "," : "") + std::to_string(frame);
        }
    std::printf("missing_frames=%s\n", !played ? "n/a" : missing.empty() ? "none" : missing.c_str());
    print("cpu_per_s", m_cpuPerSecond >= 0, m_cpuPerSecond, "%.3f");
    print("xserver_cpu_per_s", m_options.serverPid && m_serverCpuPerSecond >= 0, m_serverCpuPerSecond, "%.3f");
    print("peak_rss_mib", m_peakKiB > 0, double(m_peakKiB) / 1024, "%.1f");
    std::printf("window_size=%dx%d\n", m_windowRect.width, m_windowRect.height);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    struct sigaction opened {};
    opened.sa_handler = onOpened;
    sigaction(SIGUSR1, &opened, nullptr);
    try {
        ScreenWatch screen(nullptr);
        Session session(options, screen);
        return session.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "playback_probe: %s\n", e.what());
        return 1;
    }
}
