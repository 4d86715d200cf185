/*
 * Parses two /proc text files for one process id, opened anew on each call; the output argument
 * holds a usable value only after a true return.
 */
#include "process_stats.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

bool ReadCpuSeconds(pid_t pid, double& seconds)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name in parentheses may hold spaces: fields are counted after its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    // Steps over ") " so the stream starts at field 3; the loop then drops eleven fields, leaving
    // utime (14) next.
    std::istringstream fields(line.substr(close + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field)   // state (3) .. cmajflt (13)
        fields >> skipped;
    unsigned long long utime = 0, stime = 0;
    if (!(fields >> utime >> stime))
        return false;
    // Ticks to seconds: 250 + 50 ticks at 100 per second give 3.0.
    seconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    return true;
}

bool ReadPeakResidentKiB(pid_t pid, std::int64_t& kib)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:")
            return bool(status >> kib);
        // Drops the rest of the line, so a value is not taken for a key.
        status.ignore(1 << 16, '\n');
    }
    return false;
}
