/*
 * Starts a script as a child process with both its standard streams on pipes, then blocks in the
 * constructor until the child's first line arrives and takes the port from it. The port stays 0 if
 * no such line came. The destructor ends the child and reaps it.
 */
#pragma once
// A test's own web server: a python3 script started on 127.0.0.1 that prints
// "PORT n" once it listens, and exits when this process closes its stdin.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace bltest {

class LocalServer {
 public:
  explicit LocalServer(const std::string& script) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    _pid = fork();
    if (_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    _stdin = in[1];
    std::string line;
    // The 10 second limit holds for each wait for more bytes, not for the whole line.
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char buf[64];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (line.rfind("PORT ", 0) == 0) _port = std::stoi(line.substr(5));
  }
  ~LocalServer() {
    if (_stdin >= 0) close(_stdin);
    if (_pid > 0) {
      // waitpid must follow the signal, or the ended child would stay behind as a zombie.
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
    }
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return _port; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }

 private:
  pid_t _pid = -1;
  int _stdin = -1;
  int _port = 0;
};

}  // namespace bltest
