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

int FileSystemCalls::createExclusive(const char* path, mode_t mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
ssize_t FileSystemCalls::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileSystemCalls::changeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystemCalls::flush(int fd) { return ::fsync(fd); }
int FileSystemCalls::close(int fd) { return ::close(fd); }
int FileSystemCalls::rename(const char* from, const char* to) { return std::rename(from, to); }
int FileSystemCalls::remove(const char* path) { return ::unlink(path); }
int FileSystemCalls::openFolder(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

FileSystemCalls& systemFileSystemCalls() {
    static FileSystemCalls calls;
    return calls;
}

namespace {

std::string reason(int error) { return std::strerror(error); }

// Links of links are followed as the system does, but never in a circle.
constexpr int kMaxLinks = 40;

bool writeAll(FileSystemCalls& calls, int fd, const std::string& bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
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
// Created private; the caller gives it the replaced file's permissions.
int createTemporary(FileSystemCalls& calls, const std::filesystem::path& target, bool replacing,
                    std::filesystem::path& temporary, int& error) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++);
        temporary = folder.empty() ? std::filesystem::path(name) : folder / name;
        const int fd = calls.createExclusive(temporary.c_str(), replacing ? 0600 : 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// Root may write a file nobody may write; a file without any write
// permission is still meant to stay as it is.
bool readOnly(const std::filesystem::path& target, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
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

bool resolveSaveTarget(const std::string& path, std::string& target, std::string& error) {
    std::filesystem::path current(path);
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = current.string();
            return true;
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        // A relative link is relative to the folder that holds it.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = reason(ELOOP);
    return false;
}

bool replaceFileBytes(const std::string& path, const std::string& bytes, std::string& error,
                      FileSystemCalls& calls) {
    std::string resolved;
    if (!resolveSaveTarget(path, resolved, error)) return false;
    const std::filesystem::path target(resolved);
    // What the path leads to, asked of the system: the links of /proc
    // (/dev/stdout) lead to pipes and terminals that no link text names.
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        error = notARegularFileReason(::access(resolved.c_str(), F_OK) == 0 ? resolved : path);
        return false;
    }
    if (exists && readOnly(target, existing)) {
        error = readOnlyReason(resolved);
        return false;
    }
    std::filesystem::path temporary;
    int err = 0;
    const int fd = createTemporary(calls, target, exists, temporary, err);
    if (fd < 0) {
        error = reason(err);
        return false;
    }
    // A replaced file keeps its permissions. Some file systems (a memory
    // stick's) have none to set: the save goes on there.
    if (exists) calls.changeMode(fd, existing.st_mode & 07777);
    bool ok = writeAll(calls, fd, bytes, err);
    // On the disk before the name points to it.
    if (ok && calls.flush(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (calls.close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && calls.rename(temporary.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        calls.remove(temporary.c_str());
        error = reason(err);
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int dirFd = calls.openFolder(folder.c_str());
    if (dirFd >= 0) {
        calls.flush(dirFd);
        calls.close(dirFd);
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
