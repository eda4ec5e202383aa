#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace krb::bench {

class Stopwatch
{
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double ms() const
    {
        const auto d = std::chrono::steady_clock::now() - m_start;
        return std::chrono::duration<double, std::milli>(d).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// CPU time of the whole process (every thread), user and system: steadier than the
// wall clock when other work shares the machine, but blind to waiting for the disk.
class CpuStopwatch
{
public:
    CpuStopwatch() : m_start(now()) {}
    double ms() const { return now() - m_start; }

private:
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
    }
    double m_start;
};

// Times of repeated runs of one operation.
class Runs
{
public:
    void add(double ms) { m_ms.push_back(ms); }
    size_t count() const { return m_ms.size(); }
    double best() const { return *std::min_element(m_ms.begin(), m_ms.end()); }
    double median() const
    {
        std::vector<double> s = m_ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    // The value below which the share p (0..1) of the runs lie (nearest rank).
    double percentile(double p) const
    {
        std::vector<double> s = m_ms;
        std::sort(s.begin(), s.end());
        const size_t rank = size_t(std::ceil(p * double(s.size())));
        return s[std::min(s.size() - 1, rank == 0 ? 0 : rank - 1)];
    }

private:
    std::vector<double> m_ms;
};

// A "Vm...:" figure of /proc/self/status in kB (VmRSS, VmHWM); -1 when unreadable.
inline int64_t procStatusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    int64_t kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            kb = std::strtoll(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// Page faults the process has taken that needed no disk read (new or cached pages).
inline int64_t minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return int64_t(u.ru_minflt);
}

// Other work on the machine skews every figure: each benchmark prints how busy it was,
// as "# load_average=1min 5min 15min", before and after its runs.
inline void printLoadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("# load_average=%.2f %.2f %.2f\n", load[0], load[1], load[2]);
    else
        std::printf("# load_average=?\n");
    std::fflush(stdout);
}

}  // namespace krb::bench
