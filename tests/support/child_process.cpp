#include "tests/support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kemu::testing {

started_program start_program(const std::string& program, const std::vector<std::string>& args,
                              const temp_folder& work, const std::set<std::string>& drop,
                              const std::vector<std::string>& add) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    bool replaced = drop.count(name) > 0;
    for (const std::string& a : add) replaced |= a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), add.begin(), add.end());
  std::vector<char*> envp, argv;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string emulator = KEMU_TEST_EMULATOR;
  std::vector<std::string> all = {program};
  if (!emulator.empty()) all.insert(all.begin(), emulator);
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string err_file = work.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, all.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return {-1, err_file};
  }
  return {static_cast<int>(pid), err_file};
}

program_outcome started_program::wait() const {
  program_outcome o;
  if (pid <= 0) return o;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  o.err = read_file(err_file);
  return o;
}

program_outcome run_program(const std::string& program, const std::vector<std::string>& args,
                            const temp_folder& work, const std::set<std::string>& drop,
                            const std::vector<std::string>& add) {
  return start_program(program, args, work, drop, add).wait();
}

}  // namespace kemu::testing
