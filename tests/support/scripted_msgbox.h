#pragma once
// Scripted answers for message boxes in tests.
//
//   ScriptedMessageBoxes boxes({IDNO});   // first box answers IDNO, later ones the first button
//   ... code under test ...
//   ASSERT_EQ(boxes.count(), 1u);
//   EXPECT_EQ(boxes.last().text, "...");
//
// Installs itself through platform::SetMessageBoxHandler while it lives and
// puts the previous handler back when destroyed.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/msgbox.h"

class ScriptedMessageBoxes {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    UINT type = 0;
  };

  ScriptedMessageBoxes();
  explicit ScriptedMessageBoxes(std::initializer_list<int> answers);
  ~ScriptedMessageBoxes();
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  // Queues the answer for the next box not yet answered.
  void Push(int answer);
  // Answers still queued.
  std::size_t pending() const;

  // Every box shown so far, oldest first.
  std::vector<Shown> shown() const;
  std::size_t count() const;
  // The latest box; an empty record when none was shown.
  Shown last() const;
  // Texts only, oldest first.
  std::vector<std::string> texts() const;
  // Forgets the boxes shown so far (the queue stays).
  void Clear();

 private:
  int Answer(const std::string& text, const std::string& caption, UINT type);

  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::vector<Shown> shown_;
  platform::MessageBoxHandler previous_;
};
