#pragma once

#include <cstdint>
#include <string>

// A regular file opened for reading and writing, held under an exclusive lock
// against every other program that locks it the same way (two demos saving
// into one camera.dat). The lock is taken on the file the name holds once it
// is held: a program that waited while another replaced the file (a whole
// write renames a new one over it) locks the new one instead. A file that is
// not there is made.
class LockedFile {
public:
    // Waits at most ten seconds for another holder to let go.
    explicit LockedFile(const std::string& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool held() const { return handle != NO_HANDLE; }
    // Why it is not held ("it is a folder", "another program kept it locked", …).
    const std::string& problem() const { return why; }

    // The whole file; false with the reason when it is larger than maxBytes
    // ("larger than 16 MB") or cannot be read.
    bool readAll(std::string& text, std::uintmax_t maxBytes, std::string& why) const;
    // bytes written at oldSize and flushed to the disk; a write that falls
    // short (a full disk) is cut back, so the file ends as it did.
    bool appendInPlace(std::size_t oldSize, const std::string& bytes, std::string& why) const;

private:
    static constexpr std::intptr_t NO_HANDLE = -1;
    std::intptr_t handle = NO_HANDLE;  // a descriptor, or a Windows handle
    std::string why;
    // One try: the lock held, another holder's turn (try again), or a reason in why.
    enum class Attempt { Held, Busy, Failed };
    Attempt tryOnce(const std::string& path);
    void release();
};

// Whether the folder that holds path (its links followed) takes new files:
// where it does not, a file is changed in place instead of replaced.
bool folderTakesNewFiles(const std::string& path);

// Removes the file at path, if it is there.
void removeFile(const std::string& path);
