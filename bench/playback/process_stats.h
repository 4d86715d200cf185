#pragma once
// Figures of a running process read from /proc; each read returns false once the process is gone.
#include <cstdint>
#include <sys/types.h>

// utime + stime of every thread of the process, in seconds.
bool ReadCpuSeconds(pid_t pid, double& seconds);

// VmHWM: the peak resident set size so far, in KiB.
bool ReadPeakResidentKiB(pid_t pid, std::int64_t& kib);
