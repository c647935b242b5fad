#pragma once
// Reading and replacing whole files, byte for byte.
//
// A save never destroys the previous file: the bytes go to a temporary file
// in the same folder, which is flushed to disk and then renamed over the
// target; the folder is flushed after the rename, so that a power cut leaves
// either the old file or the new one. When any step fails the temporary file
// is removed and the target is as it was.
//
// A save follows symbolic links and replaces the file they lead to, keeping
// its permissions. It refuses a target that exists but is not a regular file
// (a device, a pipe, a folder) and one that is read-only.

#include "Prompts.h"

#include <string>

#include <sys/types.h>

namespace tarvex {

// The file-system calls a save makes, one virtual per call, so that a test
// can watch their order or make one fail. The defaults are the system's;
// each returns what the system call returns and leaves errno set.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;
    virtual int createExclusive(const char* path, mode_t mode);  // open O_WRONLY|O_CREAT|O_EXCL
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int changeMode(int fd, mode_t mode);                 // fchmod
    virtual int flush(int fd);                                   // fsync
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int remove(const char* path);                        // unlink
    virtual int openFolder(const char* path);                    // open O_RDONLY|O_DIRECTORY
};

FileSystemCalls& systemFileSystemCalls();

// Reads the whole file. On failure returns false and sets error to the
// system's reason ("No such file or directory").
bool readFileBytes(const std::string& path, std::string& bytes, std::string& error);

// The file a save of path replaces: path with its symbolic links followed.
// A link that leads nowhere gives the path it names (the save creates it).
// False with the reason when the links cannot be followed.
bool resolveSaveTarget(const std::string& path, std::string& target, std::string& error);

// Replaces path with bytes as described above. On failure returns false and
// sets error to the reason.
bool replaceFileBytes(const std::string& path, const std::string& bytes, std::string& error,
                      FileSystemCalls& calls = systemFileSystemCalls());

// The end of every save: replaces the file and tells the user why it could
// not be saved, or that texts had characters the format cannot hold.
bool saveFileBytes(const std::string& path, const std::string& bytes, bool replacedCharacters, Prompts& prompts);

}  // namespace tarvex
