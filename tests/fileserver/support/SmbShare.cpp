/*
 * Builds a throwaway Samba server and a FUSE mount of its share inside one temporary directory,
 * and takes both down again. The constructor lays out the directory, picks a port, starts the
 * guard, writes both configurations and registers the password. StartServer then polls the port
 * until smbd accepts, and Mount polls the mounted path until the share shows, so the calls belong
 * in that order. The server and the client go through Spawn and EndGroup, which keep the guard's
 * list of PIDs in step with smbd_ and client_; short helper commands go through RunBounded with a
 * deadline.
 */
#include "tests/fileserver/support/SmbShare.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace sharetest {

namespace {

// One constant, because the section in smb.conf, the last part of the mounted path and the address
// given to smbclient must agree.
constexpr const char* kShare = "data";
// Shared by smbpasswd, the client's auth line and smbclient; if they differed, the login would be
// refused.
constexpr const char* kPassword = "pw";

// Server programs such as smbd often live in the sbin directories, which a PATH may lack, so these
// are searched last. An unset PATH leaves an empty entry at the front, which the loop passes over.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(std::string(path ? path : "") + ":/usr/sbin:/sbin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Builds the null-terminated array that posix_spawnp expects. The pointers lead into the given
// strings, so that vector must stay alive and unchanged while the result is in use; callers
// therefore keep it in a named variable, not a temporary.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const auto& s : strings) {
        pointers.push_back(const_cast<char*>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Waits for a child to end; false when it is still running after `timeout`.
bool WaitFor(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int s = 0;
        // WNOHANG returns 0 while the child runs, which leaves the time limit to this loop.
        const pid_t done = ::waitpid(pid, &s, WNOHANG);
        // ECHILD means there is no such child left to wait for, for instance because an earlier
        // call reaped it. That counts as ended, and the status then reads 0.
        if (done == pid || (done < 0 && errno == ECHILD)) {
            if (status) {
                *status = s;
            }
            return true;
        }
        // Tested after waitpid, so a timeout of 0 ms still takes one look without sleeping.
        // RunBounded and StartServer poll that way.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Binds to port 0, which makes the kernel choose a free port, and asks for the number with
// getsockname. The socket is closed before returning because smbd has to bind that port itself.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
    }
    ::close(s);
    return ntohs(address.sin_port);
}

// A completed connect is the proof that something accepts on the port; the connection is dropped
// at once without a word of SMB.
bool Listening(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

void WriteFile(const fs::path& file, const std::string& text,
               fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    // The temporary stream is flushed and closed at the end of this statement, so the text is in
    // the file before its mode is set.
    std::ofstream(file) << text;
    fs::permissions(file, perms);
}

// Keeps error messages readable: of a 5000-byte log the last 3000 bytes remain, possibly starting
// in mid-line. A file that cannot be opened gives an empty string, so a log not yet written does
// no harm.
std::string Tail(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

} // namespace

// Reports the first obstacle it meets, so after that one is removed another may show up.
std::optional<std::string> WhyNoShare() {
    if (::geteuid() != 0) {
        return "the file server tests run a Samba server and a FUSE mount: they need root";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "no /dev/fuse here, so the share cannot be mounted";
    }
    for (const char* program : {"smbd", "smbpasswd", "smbclient", "smbnetfs", "fusermount", "setsid"}) {
        if (!OnPath(program)) {
            return std::string(program) + " is missing (Debian packages samba smbclient smbnetfs fuse3)";
        }
    }
    return std::nullopt;
}

// Throws when the pipes cannot be made. A command that does not start is reported in the result
// instead: exitCode stays -1 and output holds the reason, so callers test one field for both kinds
// of failure.
CommandResult RunBounded(const std::vector<std::string>& argv, const std::string& input,
                         std::chrono::milliseconds timeout) {
    int in[2];
    int out[2];
    // With O_CLOEXEC the child gets just the ends duplicated onto 0, 1 and 2. If it inherited
    // in[1] as well, it would hold its own stdin open and never see the end of the input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_t pid = -1;
    const auto args = CStrings(argv);
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    CommandResult result;
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        result.output = argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    // Small inputs only: they fit in the pipe at once.
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
        result.output = "cannot write the input";
    }
    ::close(in[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        char buffer[4096];
        ssize_t got;
        // Drained on every pass: a command that fills the pipe would otherwise block in its write
        // and never end. The read is non-blocking, so an empty pipe gives -1 and leaves the loop.
        while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) {
            result.output.append(buffer, static_cast<std::size_t>(got));
        }
        if (WaitFor(pid, 0ms, &status)) {
            // Picks up what the command wrote between the last read and its end.
            while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) {
                result.output.append(buffer, static_cast<std::size_t>(got));
            }
            // The shell's convention for a death by signal: SIGKILL, number 9, gives 137.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // Reaps the killed child so that no zombie stays; exitCode keeps its -1.
            WaitFor(pid, 5s);
            result.output += "\n(killed after " + std::to_string(timeout.count()) + " ms)";
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    ::close(out[0]);
    return result;
}

SmbShare::SmbShare() {
    // mkdtemp writes the name it chose over the X's in place, so the string must be writable and
    // afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / "vedator-smb-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    dir_ = pattern;
    shareDir_ = dir_ / "share";
    mountDir_ = dir_ / "mnt";
    conf_ = dir_ / "smb.conf";
    for (const char* sub : {"share", "mnt", "home/.smb", "private", "lock", "state", "cache", "pid", "ncalrpc"}) {
        fs::create_directories(dir_ / sub);
    }
    port_ = FreePort();
    // Must come before the first Spawn, which reports its PID to the guard. A constructor that
    // throws runs no destructor, so from here on the guard removes the directory once this process
    // has ended.
    StartGuard();

    const std::string d = dir_.string();
    // The state, lock, log and password paths all point into dir_, which keeps this server apart
    // from a Samba installed on the machine. Without NetBIOS the single TCP port is enough, and
    // "store dos attributes" is what lets the read-only flag set by SetDosReadOnly be kept with
    // the file.
    WriteFile(conf_, "[global]\n"
                     "interfaces = 127.0.0.1\n"
                     "bind interfaces only = yes\n"
                     "smb ports = " +
                         std::to_string(port_) +
                         "\n"
                         "disable netbios = yes\n"
                         "server services = -nbt\n"
                         "load printers = no\n"
                         "printcap name = /dev/null\n"
                         "disable spoolss = yes\n"
                         "store dos attributes = yes\n"
                         "unix extensions = no\n"
                         "server min protocol = SMB2_02\n"
                         "lock directory = " +
                         d + "/lock\nstate directory = " + d + "/state\ncache directory = " + d +
                         "/cache\npid directory = " + d + "/pid\nprivate dir = " + d + "/private\nncalrpc dir = " + d +
                         "/ncalrpc\nlog file = " + d + "/smbd.log\npassdb backend = tdbsam:" + d +
                         "/private/passdb.tdb\n"
                         "[" +
                         kShare + "]\npath = " + shareDir_.string() + "\nread only = no\nforce user = root\n");
    // smbnetfs applies credentials only from a file nobody else may read.
    WriteFile(dir_ / "home/.smb/smbnetfs.conf", std::string("auth \"root\" \"") + kPassword +
                                                    "\"\n"
                                                    "host 127.0.0.1 visible=true\n"
                                                    "smb_query_browsers \"false\"\n"
                                                    "use_libsecret \"false\"\n");
    // With -s smbpasswd reads the new password and its repetition from stdin, one to a line: "pw",
    // then "pw".
    const std::string password = std::string(kPassword) + "\n" + kPassword + "\n";
    const auto added = RunBounded({"smbpasswd", "-c", conf_.string(), "-s", "-a", "root"}, password);
    if (added.exitCode != 0) {
        throw std::runtime_error("smbpasswd failed: " + added.output);
    }
}

SmbShare::~SmbShare() {
    if (smbd_ > 0) {
        ::killpg(smbd_, SIGCONT); // a hung server would hold the unmount up
    }
    // Unmounted while the server still runs, so that the client can finish its work. The directory
    // goes last: with the mount still in place, remove_all would walk into the share through it.
    Unmount();
    EndGroup(smbd_, 3s);
    // The overload with an error code does not throw on a file system error, as befits a
    // destructor.
    std::error_code error;
    fs::remove_all(dir_, error);
    ::close(guardPipe_); // the guard finds nothing left to do
}

fs::path SmbShare::MountedDir() const {
    // smbnetfs names a server by host and port, whatever port the configuration gives.
    return mountDir_ / ("127.0.0.1:" + std::to_string(port_)) / kShare;
}

// The guard lives in a session of its own, so that nothing that kills this process or its children reaches
// it. It learns each process we start ("+PID") and end ("-PID") through a pipe; when the pipe closes, also
// because this process died, it ends what is left, removes the mount and the temporary directory.
void SmbShare::StartGuard() {
    int fds[2];
    // The write end must not leak into children: a copy left in one of them would keep the pipe
    // open after this process is gone, and the guard would wait on.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The list has a blank on both sides of each PID so that sed matches whole numbers: from " 120
    // 12 " the line "-12" leaves " 120 ". The mount is detached before rm -rf, which would
    // otherwise descend into it, and SIGCONT wakes a stopped group.
    const std::string script = R"(
pids=" "
while read -r line; do
    case $line in
    +*) pids="$pids${line#+} " ;;
    -*) pids=$(printf '%s' "$pids" | sed "s/ ${line#-} / /") ;;
    esac
done
fusermount -u -z "$1" 2>/dev/null
for p in $pids; do kill -CONT "-$p" 2>/dev/null; kill -KILL "-$p" 2>/dev/null; done
rm -rf "$2"
)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // After the script, "guard" becomes $0, the mount directory $1 and the temporary directory $2.
    const std::vector<std::string> argv = {"setsid", "-f",    "/bin/sh",          "-c",
                                           script,   "guard", mountDir_.string(), dir_.string()};
    const auto args = CStrings(argv);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "setsid", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (spawned != 0) {
        ::close(fds[1]);
        throw std::runtime_error(std::string("setsid: ") + std::strerror(spawned));
    }
    guardPipe_ = fds[1];
    WaitFor(pid, 5s); // setsid -f returns once the guard runs on its own
}

void SmbShare::Tell(const std::string& line) {
    // The newline completes the record: the guard's read returns a line at a time.
    const std::string text = line + "\n";
    if (::write(guardPipe_, text.data(), text.size()) < 0) {
        // The guard is gone; our own destructor still cleans up.
    }
}

pid_t SmbShare::Spawn(const std::vector<std::string>& argv, const fs::path& log, const std::vector<std::string>& env,
                      bool ownGroup) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_APPEND lets a restarted server add to the log of the one before.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A process group of its own, ended as a group. smbd makes its own session (and so group) itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        // Group 0 means a group numbered like the child's own PID, which is what lets killpg take
        // the PID returned here.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }
    const auto args = CStrings(argv);
    // A named variable, since envp points into its strings.
    const auto environment = Environment(env);
    const auto envp = CStrings(environment);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        throw std::runtime_error(argv[0] + ": " + std::strerror(spawned));
    }
    Tell("+" + std::to_string(pid));
    return pid;
}

// Takes the PID by reference and resets it to -1, so a second call does nothing and StartServer
// may run again.
void SmbShare::EndGroup(pid_t& pid, std::chrono::milliseconds grace) {
    if (pid <= 0) {
        return;
    }
    ::killpg(pid, SIGTERM);
    if (!WaitFor(pid, grace)) {
        ::killpg(pid, SIGKILL);
        WaitFor(pid, 5s);
    }
    ::killpg(pid, SIGKILL); // children the leader left behind
    // Told once the group has been ended, because the kernel may give the number to a stranger,
    // which the guard would then kill.
    Tell("-" + std::to_string(pid));
    pid = -1;
}

void SmbShare::StartServer() {
    // A second start would overwrite smbd_ and lose the PID of the running server.
    if (smbd_ > 0) {
        throw std::runtime_error("the server runs already");
    }
    // Without --no-process-group: smbd then leads a session of its own, and its shutdown, which signals
    // its whole process group, never reaches ours.
    smbd_ = Spawn({"smbd", "-F", "--configfile=" + conf_.string(), "--debug-stdout"}, dir_ / "smbd.out", {}, false);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Listening(port_)) {
        int status = 0;
        // A server that gives up at once, say over its configuration, is reported without waiting
        // the 10 s out. WaitFor has already reaped it, so the guard and smbd_ are updated here
        // instead of through EndGroup.
        if (WaitFor(smbd_, 0ms, &status)) {
            Tell("-" + std::to_string(smbd_));
            smbd_ = -1;
            throw std::runtime_error("smbd ended at start:\n" + ServerLog());
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // smbd_ stays set, so the destructor still ends this server.
            throw std::runtime_error("smbd does not listen after 10 s:\n" + ServerLog());
        }
        std::this_thread::sleep_for(20ms);
    }
}

void SmbShare::Mount() {
    const std::string options = "config=" + (dir_ / "home/.smb/smbnetfs.conf").string() +
                                ",log_file=" + (dir_ / "smbnetfs.log").string() +
                                ",smb_timeout=" + std::to_string(kSmbTimeout.count()) + ",max_retry_count=1";
    // With -f the client stays in the foreground, so the PID recorded is that of the process
    // serving the mount.
    client_ = Spawn({"smbnetfs", mountDir_.string(), "-f", "-o", options}, dir_ / "smbnetfs.out",
                    {"HOME=" + (dir_ / "home").string()}, true);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        // A look through the mount is bounded by the client's timeout.
        std::error_code error;
        // mountDir_ itself exists since the constructor and would prove nothing; the share's
        // directory below it shows up through the mounted client. An error counts as "not yet".
        if (fs::is_directory(MountedDir(), error)) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the share does not show through the mount after 10 s:\n" +
                                     Tail(dir_ / "smbnetfs.log") + Tail(dir_ / "smbnetfs.out"));
        }
        std::this_thread::sleep_for(20ms);
    }
}

void SmbShare::Unmount() {
    // The exchange takes the PID out in one step, so an AbortMount that comes later finds nothing
    // to kill, and a second Unmount returns at once.
    pid_t client = client_.exchange(-1);
    if (client <= 0) {
        return;
    }
    // The plain unmount fails while something uses the mount; -z then detaches it regardless.
    if (RunBounded({"fusermount", "-u", mountDir_.string()}, {}, 5s).exitCode != 0) {
        RunBounded({"fusermount", "-u", "-z", mountDir_.string()}, {}, 5s);
    }
    EndGroup(client, 3s);
}

void SmbShare::AbortMount() {
    // Read but not cleared: Unmount still has to reap the client and take it off the guard's list.
    const pid_t client = client_.load();
    if (client > 0) {
        ::killpg(client, SIGKILL);
        RunBounded({"fusermount", "-u", "-z", mountDir_.string()}, {}, 5s);
    }
}

void SmbShare::StopServer() {
    ::killpg(smbd_, SIGCONT);
    // A stopped process does not act on SIGTERM until it is continued, hence the SIGCONT before
    // this.
    EndGroup(smbd_, 5s);
}

void SmbShare::KillServer() {
    ::killpg(smbd_, SIGKILL);
    // SIGKILL reaches stopped processes too; this call is left to reap the leader and reset smbd_.
    EndGroup(smbd_, 5s);
}

// The kernel still completes connections to the listening socket of a stopped process, so the
// client is not refused but waits until its timeout.
void SmbShare::HangServer() {
    ::killpg(smbd_, SIGSTOP);
}

void SmbShare::ResumeServer() {
    ::killpg(smbd_, SIGCONT);
}

void SmbShare::SetDosReadOnly(const std::string& relative) const {
    // smbclient takes DOS paths: "a/b c.txt" becomes "a\b c.txt", and the quotes in the command
    // keep the blank inside the name.
    std::string dosPath = relative;
    for (char& c : dosPath) {
        if (c == '/') {
            c = '\\';
        }
    }
    const auto result = RunBounded({"smbclient", "-s", conf_.string(), "-p", std::to_string(port_), "-U",
                                    std::string("root%") + kPassword, "//127.0.0.1/" + std::string(kShare), "-c",
                                    "setmode \"" + dosPath + "\" +r"});
    // The exit code alone does not settle it: an NT_STATUS text in the output counts as a failure
    // too.
    if (result.exitCode != 0 || result.output.find("NT_STATUS") != std::string::npos) {
        throw std::runtime_error("smbclient setmode failed: " + result.output);
    }
}

// Joins what smbd printed to its captured output with its configured log file, each cut to its
// last 3000 bytes.
std::string SmbShare::ServerLog() const {
    return Tail(dir_ / "smbd.out") + Tail(dir_ / "smbd.log");
}

} // namespace sharetest
