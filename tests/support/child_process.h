// Starting a built program from a test: it runs with its standard input on /dev/null and its
// standard output and error kept in files of the test's work folder, through the build's emulator
// when it has one (a 32-bit program where the kernel runs no 32-bit code).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kemu::testing {

struct program_outcome {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string err;  // what it wrote on standard error
  std::string out;  // what it wrote on standard output
};

// A program started by start_program.
struct started_program {
  int pid = -1;  // -1 when it could not be started
  std::string err_file;
  std::string out_file;
  program_outcome wait() const;  // waits for its end
};

// Starts `program` as run_program does, without waiting for it.
started_program start_program(const std::string& program, const std::vector<std::string>& args,
                              const temp_folder& work, const std::set<std::string>& drop = {},
                              const std::vector<std::string>& add = {"QT_QPA_PLATFORM=offscreen"});

// Runs `program` with `args` and waits for its end. Its environment is this process's without the
// variables named in `drop` and those that `add` sets ("NAME=value"), plus `add`. A program that
// cannot be started fails the test.
program_outcome run_program(const std::string& program, const std::vector<std::string>& args,
                            const temp_folder& work, const std::set<std::string>& drop = {},
                            const std::vector<std::string>& add = {"QT_QPA_PLATFORM=offscreen"});

// Where run_program_with_console sends a standard stream of the program.
enum class console_end {
  file,         // a file of the work folder, read back into the outcome
  closed_pipe,  // a pipe whose reader has gone before the start
  full_disk,    // /dev/full: every write fails for want of room
};
// Runs `program` as run_program does, with standard output and error going where `out` and `err`
// say.
program_outcome run_program_with_console(const std::string& program,
                                         const std::vector<std::string>& args,
                                         const temp_folder& work, console_end out, console_end err);

// Runs `program` as run_program does, with its standard error on a pseudo-terminal, as in a
// terminal window; err holds what the terminal received (line ends as CR LF). For programs that
// write little there: the terminal is read only after the end.
program_outcome run_program_on_terminal(const std::string& program,
                                        const std::vector<std::string>& args,
                                        const temp_folder& work);

}  // namespace kemu::testing
