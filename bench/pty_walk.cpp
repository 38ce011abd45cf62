// Plays a fixed walk of keys in a program that runs in a pseudo-terminal of
// 80 by 25, and tells what it measured, one "name value" line each.
//
//   zuba_pty_walk [options] KEYS -- PROGRAM [ARGUMENTS...]
//
// KEYS is the walk: the keys in their order, separated by commas, each the
// hex digits of its bytes ("78" is x, "c3a4" an a with diaeresis, "0d" Enter).
//
//   --marker          the program brackets its frames, each ending with
//                     CSI ? 2026 l, except frames of a few bytes, which it
//                     sends bare: a frame ends at its marker, or at its last
//                     byte when the quiet gap comes with no marker
//   --quiet-ms N      a burst of output ends when no byte comes for N ms (25)
//   --idle-after I    after the frame of key I (counted from 0), wait with no key
//   --idle-seconds S  for S seconds (10), measuring the program's processor time
//   --transcript F    write every byte the program sent to the file F
//   --term T          the program's TERM (xterm-256color)
//   --start-only      measure the start alone: after the first frame, end the
//                     program with SIGTERM; KEYS may then be empty
//
// Each key is written only after the output it caused has fully come: the
// frame's end marker (with --marker) and a quiet gap in every case, so that
// both ways of finding a frame's end are measured on the same keys at the same
// pace. The driver answers the primary device attributes query (CSI c) as a
// terminal does. The last key is the one that starts the closing sequence: the
// driver reads on until the program ends by itself.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Nanos = std::int64_t;

constexpr std::string_view frameEnd = "\x1b[?2026l";
constexpr std::string_view attributesQuery = "\x1b[c";
constexpr std::string_view attributesReply = "\x1b[?62c";
constexpr Nanos keyCap = 5'000'000'000;       // a key with no output after this long stops the walk
constexpr Nanos closingCap = 20'000'000'000;  // the closing sequence must end within this

Nanos now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Nanos>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "zuba_pty_walk: %s\n", message.c_str());
    std::exit(2);
}

std::string fromHex(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0) die("a key needs an even number of hex digits: " + std::string(hex));
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

std::vector<std::string> parseKeys(std::string_view list) {
    std::vector<std::string> keys;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        keys.push_back(fromHex(list.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return keys;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processor time the program has used, in nanoseconds: the scheduler's
// own count where the kernel keeps it, else the clock ticks of its stat line.
Nanos processorTime(pid_t pid) {
    const std::string schedstat = readFile("/proc/" + std::to_string(pid) + "/schedstat");
    if (!schedstat.empty()) return std::stoll(schedstat);
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stoll(field);
    return ticks * 1'000'000'000 / sysconf(_SC_CLK_TCK);
}

// How often the program was switched off the processor so far, by its own
// wish or not: each wake-up while it waits shows here.
long long contextSwitches(pid_t pid) {
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    long long total = 0;
    while (std::getline(status, line))
        if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
            total += std::stoll(line.substr(line.find(':') + 1));
    return total;
}

// The driver's own resident anonymous memory: a forked child starts with at
// most this much before it runs the program, and its peak counts that too.
long long ownAnonymousKilobytes() {
    std::istringstream status(readFile("/proc/self/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("RssAnon:")) return std::stoll(line.substr(line.find(':') + 1));
    return -1;
}

struct Options {
    bool marker = false;
    bool startOnly = false;
    Nanos quiet = 25'000'000;
    std::optional<std::size_t> idleAfter;
    Nanos idle = 10'000'000'000;
    std::string transcript;
    std::string term = "xterm-256color";
    std::vector<std::string> keys;
    std::vector<char*> program;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) die("a value is missing after " + std::string(arg));
            return argv[++i];
        };
        if (arg == "--marker")
            options.marker = true;
        else if (arg == "--quiet-ms")
            options.quiet = std::stoll(value()) * 1'000'000;
        else if (arg == "--idle-after")
            options.idleAfter = std::stoul(value());
        else if (arg == "--idle-seconds")
            options.idle = std::stoll(value()) * 1'000'000'000;
        else if (arg == "--start-only")
            options.startOnly = true;
        else if (arg == "--transcript")
            options.transcript = value();
        else if (arg == "--term")
            options.term = value();
        else if (!arg.starts_with("--") && options.keys.empty())
            options.keys = parseKeys(arg);
        else
            die("unknown argument " + std::string(arg));
    }
    for (++i; i < argc; ++i) options.program.push_back(argv[i]);
    if ((options.keys.empty() && !options.startOnly) || options.program.empty())
        die("usage: zuba_pty_walk [options] KEYS -- PROGRAM [ARGS]");
    options.program.push_back(nullptr);
    return options;
}

// What came out of the terminal: every byte, and when each read ended.
class Session {
public:
    Session(int master, pid_t pid) : master_(master), pid_(pid) {}

    pid_t pid() const { return pid_; }
    bool closed() const { return closed_; }
    const std::string& transcript() const { return transcript_; }
    std::size_t size() const { return transcript_.size(); }
    Nanos lastByte() const { return lastByte_; }

    // Waits up to `timeout` for output and takes all that is there. True when bytes came.
    bool read(Nanos timeout) {
        if (closed_) return false;
        pollfd fd{master_, POLLIN, 0};
        const int ms = timeout <= 0 ? 0 : static_cast<int>((timeout + 999'999) / 1'000'000);
        const int ready = poll(&fd, 1, ms);
        if (ready < 0 && errno == EINTR) return false;
        if (ready <= 0) return false;
        bool got = false;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                lastByte_ = now();
                transcript_.append(buffer, static_cast<std::size_t>(n));
                reads_.push_back({transcript_.size(), lastByte_});
                got = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            closed_ = true;  // EIO: the program's side of the terminal is closed
            break;
        }
        if (got) answerQueries();
        return got;
    }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) die(std::string("writing to the terminal failed: ") + std::strerror(errno));
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // The time at which the byte at `offset` came.
    Nanos arrival(std::size_t offset) const {
        const auto it = std::upper_bound(reads_.begin(), reads_.end(), offset,
                                         [](std::size_t o, const Read& r) { return o < r.end; });
        return it == reads_.end() ? lastByte_ : it->at;
    }

    struct Read {
        std::size_t end;  // the transcript's size after the read
        Nanos at;
    };
    const std::vector<Read>& reads() const { return reads_; }

private:
    // A terminal answers the primary device attributes query; the program's
    // start asks it, and its end waits a while for the answer.
    void answerQueries() {
        for (;;) {
            const std::size_t at = transcript_.find(attributesQuery, queryScan_);
            if (at == std::string::npos) break;
            write(attributesReply);
            queryScan_ = at + attributesQuery.size();
        }
        const std::size_t keep = attributesQuery.size() - 1;
        queryScan_ = std::max(queryScan_, transcript_.size() > keep ? transcript_.size() - keep : 0);
    }

    int master_;
    pid_t pid_;
    bool closed_ = false;
    std::string transcript_;
    std::vector<Read> reads_;
    Nanos lastByte_ = 0;
    std::size_t queryScan_ = 0;
};

struct FrameTimes {
    Nanos marker = -1;    // when the frame's end marker came
    Nanos lastByte = -1;  // when the last byte of the burst came
};

// Reads the output that began at `from` until it is complete: the end marker
// has come where asked for, at least one byte has come, and then nothing for
// the quiet gap.
FrameTimes awaitFrame(Session& session, std::size_t from, const Options& options, Nanos started) {
    FrameTimes times;
    std::size_t scan = from;
    for (;;) {
        if (options.marker && times.marker < 0) {
            const std::size_t at = session.transcript().find(frameEnd, scan);
            if (at != std::string::npos)
                times.marker = session.arrival(at + frameEnd.size() - 1);
            else
                scan = std::max(scan, session.size() >= frameEnd.size() ? session.size() - frameEnd.size() + 1 : 0);
        }
        const bool haveBytes = session.size() > from;
        if (session.closed()) break;
        const Nanos t = now();
        if (haveBytes) {
            const Nanos left = session.lastByte() + options.quiet - t;
            if (left <= 0) {
                if (options.marker && times.marker < 0) times.marker = session.lastByte();
                break;
            }
            session.read(left);
        } else {
            if (t - started > keyCap) break;
            session.read(keyCap - (t - started));
        }
    }
    if (session.size() > from) times.lastByte = session.lastByte();
    return times;
}

void printList(const char* name, const std::vector<Nanos>& values) {
    std::printf("%s", name);
    for (Nanos v : values) std::printf(" %lld", static_cast<long long>(v));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    // The program's environment: this one, with a 256-colour terminal that
    // speaks UTF-8 and no claim of direct colour, and none of the variables
    // by which terminals name themselves.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        if (entry.starts_with("TERM=") || entry.starts_with("COLORTERM=") || entry.starts_with("LC_") ||
            entry.starts_with("LANG=") || entry.starts_with("LINES=") || entry.starts_with("COLUMNS=") ||
            entry.starts_with("TMUX=") || entry.starts_with("XTERM_VERSION=") || entry.starts_with("VTE_VERSION=") ||
            entry.starts_with("KONSOLE_VERSION=") || entry.starts_with("KITTY_WINDOW_ID=") ||
            entry.starts_with("ALACRITTY_WINDOW_ID=") || entry.starts_with("MLTERM=") ||
            entry.starts_with("ZUTTY_VERSION="))
            continue;
        environment.emplace_back(entry);
    }
    environment.emplace_back("TERM=" + options.term);
    environment.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) die(std::string("openpty: ") + std::strerror(errno));
    fcntl(master, F_SETFD, FD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);
    const long long driverAnonymous = ownAnonymousKilobytes();

    const Nanos start = now();
    const pid_t pid = fork();
    if (pid < 0) die(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        close(master);
        if (login_tty(slave) != 0) _exit(126);
        ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
        execve(options.program[0], options.program.data(), envp.data());
        _exit(127);
    }
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    Session session(master, pid);
    const FrameTimes first = awaitFrame(session, 0, options, start);
    if (first.lastByte < 0 || (options.marker && first.marker < 0)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 127)
            die(std::string("the program could not be started: ") + options.program[0]);
        die("the program showed no first frame");
    }
    if (options.startOnly) {
        kill(pid, SIGTERM);
        const Nanos asked = now();
        while (!session.closed() && now() - asked < keyCap) session.read(keyCap - (now() - asked));
        if (!session.closed()) kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (options.marker) std::printf("first_frame_marker_ns %lld\n", static_cast<long long>(first.marker - start));
        std::printf("first_frame_burst_ns %lld\n", static_cast<long long>(first.lastByte - start));
        return 0;
    }

    std::vector<Nanos> markerDelays;
    std::vector<Nanos> burstDelays;
    Nanos idleProcessor = -1;
    long long idleSwitches = -1;
    std::size_t idleBytes = 0;
    Nanos closingProcessorStart = 0;
    Nanos lastKeyAt = 0;
    std::size_t lastKeyOffset = 0;

    for (std::size_t k = 0; k < options.keys.size(); ++k) {
        const bool last = k + 1 == options.keys.size();
        if (last) closingProcessorStart = processorTime(pid);
        const std::size_t from = session.size();
        session.write(options.keys[k]);
        const Nanos written = now();
        if (last) {
            lastKeyAt = written;
            lastKeyOffset = from;
        }
        const FrameTimes frame = awaitFrame(session, from, options, written);
        if (frame.lastByte < 0 || (options.marker && frame.marker < 0)) {
            if (!(last && session.closed())) die("no frame came for key " + std::to_string(k) + " of the walk");
        }
        if (options.marker) markerDelays.push_back(frame.marker - written);
        burstDelays.push_back(frame.lastByte - written);
        if (!last && session.closed()) die("the program ended before the walk did, at key " + std::to_string(k));

        if (options.idleAfter && *options.idleAfter == k) {
            const std::size_t before = session.size();
            const Nanos cpu0 = processorTime(pid);
            const long long switches0 = contextSwitches(pid);
            const Nanos idleStart = now();
            for (Nanos t = idleStart; t - idleStart < options.idle; t = now())
                session.read(options.idle - (t - idleStart));
            idleProcessor = processorTime(pid) - cpu0;
            idleSwitches = contextSwitches(pid) - switches0;
            idleBytes = session.size() - before;
        }
    }

    // The closing sequence runs by itself; the program ends at its end.
    while (!session.closed() && now() - lastKeyAt < closingCap) session.read(closingCap - (now() - lastKeyAt));
    const Nanos closedAt = session.closed() ? now() : -1;
    if (!session.closed()) kill(pid, SIGKILL);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const Nanos processorTotal = (static_cast<Nanos>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000'000 +
                                 (static_cast<Nanos>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;

    // The bursts of the closing sequence: runs of reads with less than the
    // quiet gap between them, after the last key.
    std::vector<Nanos> burstEnds;
    Nanos previous = -1;
    for (const Session::Read& r : session.reads()) {
        if (r.end <= lastKeyOffset) continue;
        if (previous >= 0 && r.at - previous < options.quiet)
            burstEnds.back() = r.at;
        else
            burstEnds.push_back(r.at);
        previous = r.at;
    }
    std::vector<Nanos> closingIntervals;
    for (std::size_t i = 1; i < burstEnds.size(); ++i) closingIntervals.push_back(burstEnds[i] - burstEnds[i - 1]);
    std::size_t closingMarkers = 0;
    for (std::size_t at = session.transcript().find(frameEnd, lastKeyOffset); at != std::string::npos;
         at = session.transcript().find(frameEnd, at + 1))
        ++closingMarkers;

    if (!options.transcript.empty()) {
        std::ofstream out(options.transcript, std::ios::binary);
        out << session.transcript();
    }

    std::printf("bytes %zu\n", session.size());
    std::printf("keys %zu\n", options.keys.size());
    if (options.marker) std::printf("first_frame_marker_ns %lld\n", static_cast<long long>(first.marker - start));
    std::printf("first_frame_burst_ns %lld\n", static_cast<long long>(first.lastByte - start));
    if (options.marker) printList("key_marker_ns", markerDelays);
    printList("key_burst_ns", burstDelays);
    if (idleProcessor >= 0) {
        std::printf("idle_ns %lld\n", static_cast<long long>(options.idle));
        std::printf("idle_cpu_ns %lld\n", static_cast<long long>(idleProcessor));
        std::printf("idle_switches %lld\n", idleSwitches);
        std::printf("idle_bytes %zu\n", idleBytes);
    }
    std::printf("closing_cpu_ns %lld\n", static_cast<long long>(processorTotal - closingProcessorStart));
    std::printf("closing_ns %lld\n", static_cast<long long>(closedAt < 0 ? -1 : closedAt - lastKeyAt));
    std::printf("closing_markers %zu\n", closingMarkers);
    std::printf("closing_bursts %zu\n", burstEnds.size());
    printList("closing_intervals_ns", closingIntervals);
    std::printf("cpu_total_ns %lld\n", static_cast<long long>(processorTotal));
    std::printf("max_rss_kb %ld\n", usage.ru_maxrss);
    std::printf("driver_anon_kb %lld\n", driverAnonymous);
    std::printf("exit_status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
