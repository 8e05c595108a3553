// Shared by the probes of bench/x11: the options that say which program to start and how, and
// starting it with its output to a log.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

extern char** environ;

namespace bench_x11 {

// The options every probe takes: --log FILE (the program's output), --timeout MS, and the
// program with its arguments after "--".
struct ProbeCommand {
  std::string Log = "/dev/null";
  long long TimeoutMs = 0;
  int Program = 0;  // where the program's name stands in argv
};

// Reads argv into command. Any other option goes to own(arg, i), which reads its values
// (moving i past them) and answers false for one it does not know or that lacks its values.
// False also when no program follows "--".
inline bool ParseProbeCommand(int argc, char** argv, ProbeCommand& command,
                              const std::function<bool(const std::string& arg, int& i)>& own) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--log" && i + 1 < argc) {
      command.Log = argv[++i];
    } else if (arg == "--timeout" && i + 1 < argc) {
      command.TimeoutMs = std::atoll(argv[++i]);
    } else if (!own(arg, i)) {
      return false;
    }
  }
  if (i >= argc) return false;
  command.Program = i;
  return true;
}

// Starts argv[0] (searched on PATH) with argv, stdout and stderr appended to log; -1 when it
// cannot be started.
inline pid_t SpawnLogged(char** argv, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace bench_x11
