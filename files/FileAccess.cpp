#include "FileAccess.h"

#include "FileMessages.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvex {

namespace {

std::string reason(int error) { return std::strerror(error); }

bool writeAll(int fd, const std::string& bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A name nobody else uses in that folder: hidden, derived from the target,
// the process and a counter; O_EXCL refuses a clash and the next is tried.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary, int& error) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++);
        temporary = folder.empty() ? std::filesystem::path(name) : folder / name;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

}  // namespace

bool readFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = reason(EISDIR);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = reason(errno);
        return false;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    const int readError = errno;
    std::fclose(f);
    if (failed) {
        error = reason(readError);
        bytes.clear();
        return false;
    }
    return true;
}

bool replaceFileBytes(const std::string& path, const std::string& bytes, std::string& error) {
    const std::filesystem::path target(path);
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) {
        error = reason(EISDIR);
        return false;
    }
    std::filesystem::path temporary;
    int err = 0;
    const int fd = createTemporary(target, temporary, err);
    if (fd < 0) {
        error = reason(err);
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    bool ok = writeAll(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        error = reason(err);
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool saveFileBytes(const std::string& path, const std::string& bytes, bool replacedCharacters, Prompts& prompts) {
    std::string error;
    if (!replaceFileBytes(path, bytes, error)) {
        prompts.inform(fileNotSavedMessage(path, error), PromptIcon::Exclamation);
        return false;
    }
    if (replacedCharacters) prompts.inform(kReplacedCharacters, PromptIcon::Information);
    return true;
}

}  // namespace tarvex
