#include "window_look.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

#include "program_run.h"

namespace {

Display* g_display = nullptr;
XErrorHandler g_otherHandler = nullptr;

// A window may go between the look at its state and the read: its error
// is no reason to end the test program. Errors on other connections (the
// test program's own windows) go to the handler that was there.
int IgnoreOwnErrors(Display* display, XErrorEvent* error) {
  if (display == g_display || g_otherHandler == nullptr) return 0;
  return g_otherHandler(display, error);
}

Display* TheDisplay() {
  if (g_display == nullptr) {
    g_display = XOpenDisplay(nullptr);
    if (g_display != nullptr) g_otherHandler = XSetErrorHandler(IgnoreOwnErrors);
  }
  return g_display;
}

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

unsigned char Channel(unsigned long pixel, unsigned long mask) {
  return static_cast<unsigned char>((pixel & mask) >> ShiftOf(mask));
}

// Runs of true in a row of flags.
int RunsOf(const std::vector<bool>& flags) {
  int runs = 0;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] && (i == 0 || !flags[i - 1])) ++runs;
  }
  return runs;
}

}  // namespace

bool OnScreen(const std::string& window) {
  Display* display = TheDisplay();
  XWindowAttributes attributes{};
  return display != nullptr && !window.empty() &&
         XGetWindowAttributes(display, std::strtoul(window.c_str(), nullptr, 10), &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool WaitForLook(const std::string& window, const std::function<bool(const WindowLook&)>& seen) {
  return WaitToSee([&] {
    const std::optional<WindowLook> look = WindowLook::Of(window);
    return look && seen(*look);
  });
}

std::optional<WindowLook> WindowLook::Of(const std::string& window) { return Of(window, 0, 0, -1, -1); }

std::optional<WindowLook> WindowLook::Of(const std::string& window, int x, int y, int width, int height) {
  Display* display = TheDisplay();
  if (display == nullptr || window.empty()) return std::nullopt;
  const Window id = std::strtoul(window.c_str(), nullptr, 10);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, id, &attributes) == 0 || attributes.map_state != IsViewable) return std::nullopt;
  if (width < 0) width = attributes.width;
  if (height < 0) height = attributes.height;
  x = std::clamp(x, 0, attributes.width);
  y = std::clamp(y, 0, attributes.height);
  width = std::min(width, attributes.width - x);
  height = std::min(height, attributes.height - y);
  if (width <= 0 || height <= 0) return std::nullopt;
  XImage* image =
      XGetImage(display, id, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  WindowLook look;
  look.width_ = width;
  look.height_ = height;
  look.pixels_.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      look.pixels_.push_back(
          Rgb{Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask)});
    }
  }
  XDestroyImage(image);
  return look;
}

int WindowLook::Count(Rgb colour) const {
  return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), colour));
}

int WindowLook::RowRuns(Rgb colour) const {
  std::vector<bool> holds(static_cast<std::size_t>(height_), false);
  for (int row = 0; row < height_; ++row) {
    for (int col = 0; col < width_; ++col) {
      if (At(col, row) == colour) holds[static_cast<std::size_t>(row)] = true;
    }
  }
  return RunsOf(holds);
}

int WindowLook::ColumnRuns(Rgb colour) const {
  std::vector<bool> holds(static_cast<std::size_t>(width_), false);
  for (int row = 0; row < height_; ++row) {
    for (int col = 0; col < width_; ++col) {
      if (At(col, row) == colour) holds[static_cast<std::size_t>(col)] = true;
    }
  }
  return RunsOf(holds);
}

std::vector<int> WindowLook::TextLines(int margin) const {
  std::vector<int> middles;
  int first = -1;
  for (int row = 0; row <= height_; ++row) {
    bool holds = false;
    for (int col = margin + 1; row < height_ && col < width_ - margin && !holds; ++col) {
      holds = !(At(col, row) == At(margin, row));
    }
    if (holds && first < 0) first = row;
    if (!holds && first >= 0) {
      middles.push_back((first + row - 1) / 2);
      first = -1;
    }
  }
  return middles;
}
