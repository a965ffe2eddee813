/*
 * Starts built programs for tests through posix_spawn, with standard input on /dev/null and
 * standard output and error sent to a file, an open descriptor or a device. spawn builds the
 * child's environment and argument list, putting the build's emulator in front when
 * KEMU_TEST_EMULATOR is not empty, and gives SIGPIPE its default action; exit_status then waits
 * for the pid. start_program and started_program::wait split starting from collecting around
 * stdout.txt and stderr.txt in the work folder, and run_program joins the two. The console and
 * terminal variants aim the streams elsewhere before collecting the outcome. A start that fails is
 * reported with ADD_FAILURE and gives pid -1, which later turns into status -1.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace kemu::testing {

namespace {

// Where a started program's standard output or error goes: a file opened with `flags`, or an open
// descriptor (then `path` is empty).
struct stream_target {
  std::string path;
  // Used only with a non-empty path; O_TRUNC makes a rerun in the same work folder start from an
  // empty file.
  int flags = O_WRONLY | O_CREAT | O_TRUNC;
  int fd = -1;
};

void direct(posix_spawn_file_actions_t& actions, int stream, const stream_target& to) {
  // An empty path picks the descriptor: dup2 copies fd onto the stream number in the child, so fd
  // must still be open when posix_spawn runs.
  if (to.path.empty())
    posix_spawn_file_actions_adddup2(&actions, to.fd, stream);
  else
    posix_spawn_file_actions_addopen(&actions, stream, to.path.c_str(), to.flags, 0644);
}

// Starts `program` with standard output and error as `out` and `err` say; the pid, or -1 when it
// could not be started. SIGPIPE has its default action in the program, as a shell starts it.
int spawn(const std::string& program, const std::vector<std::string>& args,
          const std::set<std::string>& drop, const std::vector<std::string>& add,
          const stream_target& out, const stream_target& err) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    // An inherited variable is dropped when `drop` names it or `add` sets the same name, so no
    // name appears twice; e.g. an inherited QT_QPA_PLATFORM=xcb gives way to
    // QT_QPA_PLATFORM=offscreen.
    bool replaced = drop.count(name) > 0;
    for (const std::string& a : add) replaced |= a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), add.begin(), add.end());
  std::vector<char*> envp, argv;
  // envp and argv point into the strings of env and all, so neither vector may grow or change
  // until posix_spawn has run.
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string emulator = KEMU_TEST_EMULATOR;
  std::vector<std::string> all = {program};
  // The emulator becomes argv[0] and runs the program as its first argument; posix_spawn does not
  // search PATH, so both need a usable path.
  if (!emulator.empty()) all.insert(all.begin(), emulator);
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  direct(actions, 1, out);
  direct(actions, 2, err);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The default set is applied only with POSIX_SPAWN_SETSIGDEF; without it a SIGPIPE ignored by
  // the test runner would stay ignored in the child.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, all.front().c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value, not errno; nonzero means no child
  // exists.
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return -1;
  }
  return static_cast<int>(pid);
}

// The exit status of process pid, -1 when it did not exit normally.
int exit_status(int pid) {
  if (pid <= 0) return -1;
  int wstatus = 0;
  // The loop retries the wait only when a signal interrupts it.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace

started_program start_program(const std::string& program, const std::vector<std::string>& args,
                              const temp_folder& work, const std::set<std::string>& drop,
                              const std::vector<std::string>& add) {
  const std::string err_file = work.file("stderr.txt");
  const std::string out_file = work.file("stdout.txt");
  // {out_file} sets only the path, so the default flags create or truncate the file.
  const int pid = spawn(program, args, drop, add, {out_file}, {err_file});
  return {pid, err_file, out_file};
}

program_outcome started_program::wait() const {
  program_outcome o;
  // A program that never started yields the default outcome, with status -1 and empty texts, and
  // no file is read.
  if (pid <= 0) return o;
  o.status = exit_status(pid);
  o.err = read_file(err_file);
  o.out = read_file(out_file);
  return o;
}

program_outcome run_program_on_terminal(const std::string& program,
                                        const std::vector<std::string>& args,
                                        const temp_folder& work) {
  program_outcome o;
  // O_NOCTTY keeps the test process from taking the pseudo-terminal as its controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    if (master >= 0) close(master);
    return o;
  }
  const std::string terminal = ptsname(master);
  // Held open here too, so that what the program wrote stays readable after its end.
  const int held = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  const std::string out_file = work.file("stdout.txt");
  const int pid = spawn(program, args, {}, {"QT_QPA_PLATFORM=offscreen"}, {out_file},
                        {terminal, O_RDWR | O_NOCTTY});
  o.status = exit_status(pid);
  o.out = read_file(out_file);
  if (held >= 0) close(held);
  // Non-blocking, so the loop stops at the first read that finds nothing more instead of waiting
  // forever.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(master, buffer, sizeof buffer)) > 0)
    o.err.append(buffer, static_cast<std::size_t>(n));
  close(master);
  return o;
}

program_outcome run_program(const std::string& program, const std::vector<std::string>& args,
                            const temp_folder& work, const std::set<std::string>& drop,
                            const std::vector<std::string>& add) {
  return start_program(program, args, work, drop, add).wait();
}

program_outcome run_program_with_console(const std::string& program,
                                         const std::vector<std::string>& args,
                                         const temp_folder& work, console_end out,
                                         console_end err) {
  // One pipe serves both streams; its reader is closed before the program starts.
  int pipe_ends[2] = {-1, -1};
  // O_CLOEXEC keeps the pipe out of the child; the dup2 copy onto stream 1 or 2 does not carry the
  // flag, so that copy stays open.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  // With no reader, the child's first write to that stream raises SIGPIPE, which spawn has set to
  // its default action.
  close(pipe_ends[0]);
  const auto target = [&](console_end end, const std::string& file) -> stream_target {
    switch (end) {
      case console_end::closed_pipe:
        return {"", 0, pipe_ends[1]};
      case console_end::full_disk:
        return {"/dev/full", O_WRONLY};
      case console_end::file:
        break;
    }
    return {file};
  };
  const std::string out_file = work.file("stdout.txt"), err_file = work.file("stderr.txt");
  // Old files are removed, so a stream not sent to a file leaves none behind from an earlier run.
  std::remove(out_file.c_str());
  std::remove(err_file.c_str());
  const int pid = spawn(program, args, {}, {"QT_QPA_PLATFORM=offscreen"}, target(out, out_file),
                        target(err, err_file));
  // The parent drops its writer once the child has its own copy.
  close(pipe_ends[1]);
  program_outcome o;
  o.status = exit_status(pid);
  if (out == console_end::file) o.out = read_file(out_file);
  if (err == console_end::file) o.err = read_file(err_file);
  return o;
}

}  // namespace kemu::testing
