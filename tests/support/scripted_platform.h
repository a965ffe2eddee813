// A platform double for tests: answers are queued in advance, every text shown is recorded, and
// the Pause key follows a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace kemu::testing {

class scripted_platform : public platform {
 public:
  struct shown {
    message_kind kind;
    std::string caption;
    std::string text;
  };
  std::vector<shown> messages;
  std::vector<std::string> questions;  // texts of the questions asked
  std::deque<answer> answers;          // next answers; when empty the preset is taken
  std::deque<std::vector<std::string>> open_results;
  std::deque<std::string> save_results;
  std::deque<std::string> folder_results;
  // The folders the picker was opened at.
  std::vector<std::string> folder_starts;
  std::deque<colour> colour_results;     // colours the picker chooses; when empty: cancelled
  std::vector<std::string> documents;    // paths given to open_document
  std::deque<pause_state> pause_script;  // one entry per query; when empty: not pressed
  std::vector<std::string> progress;     // texts of show_run_progress
  std::vector<std::string> summaries;    // texts of show_run_summary
  int pause_queries = 0;
  int busy_calls = 0;
  bool busy = false;
  int screen = 1080;
  int ppi = 96;
  // Called as each message is shown, to look at what exists at that moment.
  std::function<void(const shown&)> on_message;

  void show_message(message_kind kind, const std::string& caption,
                    const std::string& text) override {
    messages.push_back({kind, caption, text});
    if (on_message) on_message(messages.back());
  }
  answer ask(const std::string& caption, const std::string& text, bool, answer preset) override {
    questions.push_back(text);
    if (answers.empty()) return preset;
    const answer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> open_files(const file_dialog&) override {
    return take(open_results, std::vector<std::string>{});
  }
  std::string save_file(const file_dialog&) override { return take(save_results, std::string{}); }
  std::string pick_folder(const std::string&, const std::string& start) override {
    folder_starts.push_back(start);
    return take(folder_results, std::string{});
  }
  bool pick_colour(colour& c) override {
    if (colour_results.empty()) return false;
    c = take(colour_results, colour{});
    return true;
  }
  bool open_document(const std::string& path) override {
    documents.push_back(path);
    return true;
  }
  pause_state query_pause() override {
    ++pause_queries;
    return take(pause_script, pause_state{});
  }
  void set_busy(bool b) override {
    busy = b;
    ++busy_calls;
  }
  void process_messages() override {}
  int screen_height() override { return screen; }
  int pixels_per_inch() override { return ppi; }
  void show_run_progress(const std::string& text) override { progress.push_back(text); }
  void show_run_summary(const std::string& text) override { summaries.push_back(text); }

 private:
  template <class T>
  static T take(std::deque<T>& q, T fallback) {
    if (q.empty()) return fallback;
    T v = std::move(q.front());
    q.pop_front();
    return v;
  }
};

// Installs a scripted platform for the lifetime of the object.
class scoped_platform {
 public:
  scoped_platform() { set_platform(&p); }
  ~scoped_platform() { set_platform(nullptr); }
  scripted_platform p;
};

}  // namespace kemu::testing
