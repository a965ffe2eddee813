/*
 * Starts programs for the benchmarks and times them. run_process builds the child's environment
 * and argument vectors, spawns the program with its standard output on a pipe, reads that pipe to
 * its end, then reaps the child for its exit status and peak memory. time_unattended_runs calls
 * run_process once per benchmark iteration between two monotonic_ns readings and reports each wall
 * time to the manually timed benchmark.
 */
#include "tests/bench/bench_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

extern char** environ;

namespace kemu::bench {

long long monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& add, const std::string& err_file) {
  // A variable of this environment is dropped when an `add` entry has the same name, so each added
  // entry replaces it rather than repeating it.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    bool replaced = false;
    for (const std::string& a : add) replaced |= a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), add.begin(), add.end());
  // The char* vectors point into `env` and `all`, which must stay unchanged until posix_spawn has
  // copied them.
  std::vector<char*> envp, argv;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  process_result r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so a program that reads input gets end of file instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // The child keeps only descriptor 1 on the pipe; a read end left open in the child would tie up
  // the pipe's descriptors to no purpose.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.empty() ? "/dev/null" : err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read returns 0 once the child exits; otherwise the
  // loop below would block for ever.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return r;
  }
  r.started = true;
  char buf[4096];
  // The whole output is read before waiting, so a child that fills the pipe is not blocked while
  // the parent waits on it.
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0)
      r.out.append(buf, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(fds[0]);
  int wstatus = 0;
  rusage usage{};
  // wait4 is retried when a signal interrupts it; it also yields ru_maxrss, which Linux gives in
  // KiB.
  while (wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
  }
  // A child ended by a signal leaves status at -1, and callers treat that as a failure.
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.peak_kib = usage.ru_maxrss;
  return r;
}

unattended_runs time_unattended_runs(benchmark::State& state, const std::string& program,
                                     const std::string& settings, const std::string& err_file) {
  unattended_runs u;
  for (auto _ : state) {
    const long long t0 = monotonic_ns();
    const process_result r =
        run_process(program, {settings}, {"QT_QPA_PLATFORM=offscreen"}, err_file);
    const long long t1 = monotonic_ns();
    // A failed run returns an empty result, so the caller sees seconds 0 and sets no rate counter.
    if (!r.started || r.status != 0) {
      state.SkipWithError(("the unattended run failed; see " + err_file).c_str());
      return {};
    }
    const double s = static_cast<double>(t1 - t0) * 1e-9;
    state.SetIterationTime(s);
    u.seconds += s;
    u.peak_kib = std::max(u.peak_kib, r.peak_kib);
  }
  return u;
}

}  // namespace kemu::bench
