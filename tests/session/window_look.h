#pragma once
// What a window of the program shows, read from the X display: the tests
// go on only once they see the state that they need (a field turned green,
// a list that holds its entries, a button that changed, typed dots),
// never on the hope that the program is there already.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Rgb {
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  bool operator==(const Rgb&) const = default;
};

class WindowLook {
 public:
  // The pixels of the window (xdotool's id), or of a part of it; nullopt
  // while it is not on the screen.
  static std::optional<WindowLook> Of(const std::string& window);
  static std::optional<WindowLook> Of(const std::string& window, int x, int y, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  int Count(Rgb colour) const;
  // Things of one colour one above the other (runs of rows that hold the
  // colour), or side by side (runs of columns): two green fields, five dots.
  int RowRuns(Rgb colour) const;
  int ColumnRuns(Rgb colour) const;
  // The lines of text one above the other, as the entries of a pop-up list
  // show them: runs of rows that hold something besides their own
  // background, margin pixels off the left and right border. The middle row
  // of each.
  std::vector<int> TextLines(int margin) const;

  bool operator==(const WindowLook&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

// Whether the window is on the screen (mapped, with its parents).
bool OnScreen(const std::string& window);

// Waits until the window shows what seen looks for; false when it does not
// within the time-out.
bool WaitForLook(const std::string& window, const std::function<bool(const WindowLook&)>& seen);
