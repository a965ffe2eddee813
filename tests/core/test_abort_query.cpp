/*
 * Checks ask_abort and pause_pressed against a scripted platform. Each case gives the pause key's
 * state for both polls and the answers to any question. The test then checks whether the question
 * was asked, whether processing stops, and how many polls were made.
 */
#include <gtest/gtest.h>

#include "core/abort_query.h"
#include "tests/support/scripted_platform.h"

namespace kemu {
namespace {

TEST(AbortQuery, AsksOnlyAfterAPress) {
  // key is the pause state returned by each poll; answers is consumed only when a question is put.
  struct query_case {
    const char* name;
    pause_state key;
    std::deque<answer> answers;
    bool asked, stop;
  };
  const query_case cases[] = {
      {"not pressed", {false, false}, {}, false, false},
      {"down, Yes", {true, false}, {answer::yes}, true, true},
      {"pressed since, Yes", {false, true}, {answer::yes}, true, true},
      {"pressed since, No", {false, true}, {answer::no}, true, false},
      {"down and pressed, No", {true, true}, {answer::no}, true, false},
  };
  for (const query_case& c : cases) {
    testing::scoped_platform s;
    // Both polls get the same state, because ask_abort polls twice however the first one turns
    // out.
    s.p.pause_script = {c.key, c.key};
    s.p.answers = c.answers;
    EXPECT_EQ(ask_abort("Abort processing?"), c.stop) << c.name;
    // The second query clears the "pressed since" bit, so that one press asks once.
    EXPECT_EQ(s.p.pause_queries, 2) << c.name;
    if (c.asked) {
      ASSERT_EQ(s.p.questions.size(), 1u) << c.name;
      EXPECT_EQ(s.p.questions[0], "Abort processing?");
    } else {
      EXPECT_TRUE(s.p.questions.empty()) << c.name;
    }
  }
}

// pause_pressed uses up a press, so a later ask_abort does not see it and asks nothing.
TEST(AbortQuery, AnEarlierPressIsForgottenByPausePressed) {
  testing::scoped_platform s;
  s.p.pause_script = {{false, true}};
  EXPECT_TRUE(pause_pressed());
  EXPECT_EQ(s.p.pause_queries, 1);
  EXPECT_FALSE(ask_abort("Abort inversion?"));
  EXPECT_TRUE(s.p.questions.empty());
  // One press is reported by one poll only.
  s.p.pause_script = {{false, true}, {false, false}};
  s.p.answers = {answer::no};
  EXPECT_FALSE(ask_abort("Abort inversion?"));
  EXPECT_EQ(s.p.questions.size(), 1u);
  EXPECT_FALSE(ask_abort("Abort inversion?"));
  EXPECT_EQ(s.p.questions.size(), 1u);
}

}  // namespace
}  // namespace kemu
