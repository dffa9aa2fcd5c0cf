#include "tests/dosbox/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dosbox_suite {

namespace {

constexpr int EXEC_FAILED = 127;

void append_available(int fd, std::string& into, bool& open)
{
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0)
        into.append(buffer, size_t(got));
    else if (got == 0 || errno != EINTR)
        open = false;
}

} // namespace

ProcessResult run_process(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                          std::chrono::seconds limit)
{
    ProcessResult result;
    int out_pipe[2];
    int err_pipe[2];
    int exec_pipe[2]; // closed on a successful exec, carries errno otherwise
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe2(exec_pipe, O_CLOEXEC) != 0)
        return result;

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        return result;
    if (child == 0) {
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str()));
        const int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(exec_pipe[0]);
        execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] ssize_t written = write(exec_pipe[1], &error, sizeof error);
        _exit(EXEC_FAILED);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    close(exec_pipe[1]);
    int exec_error = 0;
    result.started = read(exec_pipe[0], &exec_error, sizeof exec_error) != sizeof exec_error;
    close(exec_pipe[0]);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool out_open = true;
    bool err_open = true;
    while (out_open || err_open) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, int(left.count())) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            append_available(out_pipe[0], result.output, out_open);
        if (fds[1].revents)
            append_available(err_pipe[0], result.errors, err_open);
    }
    close(out_pipe[0]);
    close(err_pipe[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}

std::string find_on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "";
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        const std::string directory = directories.substr(start, end - start);
        if (!directory.empty() && access((directory + "/" + name).c_str(), X_OK) == 0)
            return directory;
        start = end + 1;
    }
    return "";
}

} // namespace dosbox_suite
