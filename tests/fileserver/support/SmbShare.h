#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A private Samba server on loopback and its share mounted through the FUSE client smbnetfs, as a school's
// results tree reaches a desktop. Files are written on the server's side (ServerDir) and read by the program
// through the mount (MountedDir). Every process is ours, tracked by its PID and ended by it; a guard process
// removes the mount and ends them even when this process dies without running its destructors.
namespace sharetest {

using namespace std::chrono_literals;

// What stops the share from running here (not root, no /dev/fuse, a package missing); nothing when it can.
std::optional<std::string> WhyNoShare();

struct CommandResult {
    int exitCode = -1; // -1 when it did not finish in time and was killed
    std::string output;
};
// Runs a command with stdin from `input`, stdout and stderr together, killed after `timeout`.
CommandResult RunBounded(const std::vector<std::string>& argv, const std::string& input = {},
                         std::chrono::milliseconds timeout = 10s);

class SmbShare {
public:
    // The client's own timeout: a call that meets a hung server fails after two or three times this.
    static constexpr std::chrono::milliseconds kSmbTimeout = 2000ms;

    SmbShare();
    ~SmbShare();
    SmbShare(const SmbShare&) = delete;
    SmbShare& operator=(const SmbShare&) = delete;

    const std::filesystem::path& ServerDir() const { return shareDir_; }
    std::filesystem::path MountedDir() const;

    // The server on its port; throws std::runtime_error with its log when it does not come up.
    void StartServer();
    // The client's mount; waits until the share lists through it.
    void Mount();

    void StopServer(); // SIGTERM, as an orderly shutdown
    void KillServer(); // SIGKILL to every smbd process
    void HangServer(); // SIGSTOP to every smbd process
    void ResumeServer();

    // Ends the FUSE process and detaches the mount: whatever waits on it returns at once with an error.
    // Safe from another thread.
    void AbortMount();

    // Sets the DOS read-only attribute of a file (path relative to the share, UTF-8) through the server.
    void SetDosReadOnly(const std::string& relative) const;

    std::string ServerLog() const;

private:
    pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log,
                const std::vector<std::string>& extraEnv, bool ownGroup);
    void StartGuard();
    void Tell(const std::string& line);
    void EndGroup(pid_t& pid, std::chrono::milliseconds grace);
    void Unmount();

    std::filesystem::path dir_;
    std::filesystem::path shareDir_;
    std::filesystem::path mountDir_;
    std::filesystem::path conf_;
    int port_ = 0;
    pid_t smbd_ = -1;
    std::atomic<pid_t> client_ = -1;
    int guardPipe_ = -1;
};

} // namespace sharetest
