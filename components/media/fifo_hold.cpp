#include "components/media/fifo_hold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFifo(const struct stat& status)
{
    return S_ISFIFO(status.st_mode);
}

} // namespace

FIFOHold::FIFOHold(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !isFifo(status))
        return;
    m_fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The name may have been given to another file in between.
    if (m_fd >= 0 && (fstat(m_fd, &status) != 0 || !isFifo(status))) {
        close(m_fd);
        m_fd = -1;
    }
}

FIFOHold::~FIFOHold()
{
    if (m_fd >= 0)
        close(m_fd);
}
