#include "support/scripted_msgbox.h"

ScriptedMessageBoxes::ScriptedMessageBoxes() : ScriptedMessageBoxes({}) {}

ScriptedMessageBoxes::ScriptedMessageBoxes(std::initializer_list<int> answers) : answers_(answers) {
  previous_ = platform::SetMessageBoxHandler(
      [this](const std::string& text, const std::string& caption, UINT type) { return Answer(text, caption, type); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { platform::SetMessageBoxHandler(previous_); }

int ScriptedMessageBoxes::Answer(const std::string& text, const std::string& caption, UINT type) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.push_back(Shown{text, caption, type});
  if (answers_.empty()) return platform::DefaultMessageBoxAnswer(type);
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void ScriptedMessageBoxes::Push(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(answer);
}

std::size_t ScriptedMessageBoxes::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_.size();
}

std::vector<ScriptedMessageBoxes::Shown> ScriptedMessageBoxes::shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

std::size_t ScriptedMessageBoxes::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_.size();
}

ScriptedMessageBoxes::Shown ScriptedMessageBoxes::last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_.empty() ? Shown{} : shown_.back();
}

std::vector<std::string> ScriptedMessageBoxes::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const Shown& s : shown_) out.push_back(s.text);
  return out;
}

void ScriptedMessageBoxes::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.clear();
}
