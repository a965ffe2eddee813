// The family of reported run-time errors. The GUI guard shows them in an error box and keeps the
// program running; the unattended run prints them on standard error and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace kemu {

// Base of every reported run-time error.
struct run_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An index outside its bounds, or an integer that does not fit.
struct range_error : run_error {
  using run_error::run_error;
};
// A text that is not a number or a colour.
struct conversion_error : run_error {
  using run_error::run_error;
};
// A failed read or write of a file.
struct io_error : run_error {
  using run_error::run_error;
};

// What a parser of outside input found wrong, to be reported when its values are applied.
struct read_problem {
  enum class kind { range, conversion, io } type = kind::io;
  std::string message;
};

// Throws the error of the family that the problem's kind names.
[[noreturn]] inline void throw_problem(const read_problem& p) {
  switch (p.type) {
    case read_problem::kind::range:
      throw range_error(p.message);
    case read_problem::kind::conversion:
      throw conversion_error(p.message);
    case read_problem::kind::io:
      break;
  }
  throw io_error(p.message);
}

// "The program ends": a message box (unless the caption is empty) and the exit with this code.
struct program_end : std::exception {
  program_end(std::string caption_, std::string text_, int exit_code_ = 1)
      : caption(std::move(caption_)), text(std::move(text_)), exit_code(exit_code_) {}
  const char* what() const noexcept override { return text.c_str(); }
  std::string caption;
  std::string text;
  int exit_code;
};

}  // namespace kemu
