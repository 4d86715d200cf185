/*
 * Turns a media path into the path of the subtitle beside it and reads that file into memory
 * whole. The path is built from text alone and tried with stat; only on a miss is its directory
 * listed for a name in another letter case. A path with no file behind it is still returned, and
 * the failed open then gives an empty string, so absence needs no signal of its own. The listing
 * and the descriptor belong to objects that close them on every way out, exceptions included.
 */
#include "subtitles/subtitle_file.h"

#include "subtitles/ascii_case.h"
#include "subtitles/errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed opendir never reaches
// closedir.
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// Byte-wise smallest name in `directory` that equals `name` but for letter case.
std::optional<std::string> siblingDifferingInCase(const std::string& directory,
                                                  const std::string& name)
{
    const std::unique_ptr<DIR, DirectoryCloser> listing(opendir(directory.c_str()));
    if (!listing)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(listing.get())) {
        // The view points into the entry, which the next readdir may overwrite; a name worth
        // keeping is therefore copied into best.
        const std::string_view candidate = entry->d_name;
        if (candidate != name && EqualsIgnoringASCIICase(candidate, name) &&
            (!best || candidate < *best))
            best = std::string(candidate);
    }
    return best;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

constexpr std::int64_t SizeLimit = std::int64_t{1} << 31;  // the size is held as a signed 32-bit count

}  // namespace

std::string SubtitlePathFor(const std::string& mediaPath)
{
    // Looking for both characters at once keeps a folder's dot out of it: "/v1.2/clip" stops at
    // the slash and gets ".smi" appended, while "clip.tar.gz" becomes "clip.tar.smi".
    const std::size_t last = mediaPath.find_last_of("./");
    if (last != std::string::npos && mediaPath[last] == '.')
        return mediaPath.substr(0, last) + ".smi";
    return mediaPath + ".smi";
}

std::string FindSubtitleFile(const std::string& mediaPath)
{
    const std::string exact = SubtitlePathFor(mediaPath);
    struct stat status {};
    if (stat(exact.c_str(), &status) == 0)
        return exact;
    const std::size_t slash = exact.rfind('/');
    // The slash stays with the directory, so the root folder works too and joining is plain
    // appending. The "." serves only the listing and is not put before the returned name.
    const std::string directory = slash == std::string::npos ? "." : exact.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? exact : exact.substr(slash + 1);
    const auto sibling = siblingDifferingInCase(directory, name);
    if (!sibling)
        return exact;
    return slash == std::string::npos ? *sibling : directory + *sibling;
}

std::string ReadSubtitleFile(const std::string& path)
{
    // Linux has no sharing modes: the file is opened read-only and not locked. O_NONBLOCK keeps
    // a named pipe from blocking the open; fstat then turns it away.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return {};
    struct stat status {};
    // Checked on the open descriptor, not on the path, so the answer belongs to the very file that
    // is read below.
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        status.st_size >= SizeLimit)
        return {};

    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(status.st_size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    std::size_t delivered = 0;
    // One read may deliver only part of what was asked. An interrupted call is repeated; end of
    // file or another error ends the loop with the bytes gathered so far.
    while (delivered < bytes.size()) {
        const ssize_t count = read(file.get(), bytes.data() + delivered, bytes.size() - delivered);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        delivered += static_cast<std::size_t>(count);
    }
    // Cuts off the zero bytes that the first resize put where nothing was delivered.
    bytes.resize(delivered);
    return bytes;
}
