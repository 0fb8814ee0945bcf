#pragma once
// The main frame's resources as data: the menu, the accelerators, the
// toolbar's buttons, the command prompts of the status bar and the texts of
// the program's title and status bar. The frame turns them into wx objects.

#include <span>

namespace res {

// One menu item; id 0 is a separator. "&" marks the access key, a tab
// separates the shown shortcut.
struct MenuItem {
  int id;
  const char* text;
  bool checkable = false;
};

struct Menu {
  const char* title;
  std::span<const MenuItem> items;
};

// Accelerator modifiers and the virtual keys that are not letters.
enum AccelMod : unsigned { kCtrl = 1, kShift = 2, kAlt = 4 };
constexpr int kVkBack = 0x08;
constexpr int kVkInsert = 0x2D;
constexpr int kVkDelete = 0x2E;
constexpr int kVkF6 = 0x75;

struct Accel {
  unsigned mods;
  int key;  // 'A' .. 'Z' or kVk...
  int id;
};

}  // namespace res

constexpr int IDR_MAINFRAME = 128;

// Commands of the frame, the view and the application.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

constexpr int ID_MEAS_SETUP = 32771;
constexpr int ID_MEAS_HARDWARE = 32772;
constexpr int ID_MEAS_STARTSTOP = 32773;
constexpr int ID_MEAS_CHANNELS = 32774;
constexpr int ID_ADMIN_PASSWORD = 32775;
constexpr int ID_CONFIG_FILE = 32776;
constexpr int ID_PROGRAM_OPTIONS = 32777;
constexpr int ID_SETUP_RESULT_TABLE = 32778;
constexpr int ID_REPORTFILE_OPEN = 32779;
constexpr int ID_USER_DIRECTORY = 32783;
constexpr int ID_REPORTFILE_DELETE = 32796;
constexpr int ID_ERROR_ACKNOWLEDGE = 32797;

// The document template string: window title, document name, new-file name,
// filter, extension, type id and type name, separated by line feeds.
extern const char* const kDocTemplateString;
// The application's title.
extern const char* const kAppTitle;
// Title of a document that has no file.
extern const char* const kUntitledName;
// The status bar's text while no prompt is shown.
extern const char* const kIdleText;

// The main menu, left to right.
extern const std::span<const res::Menu> kMainMenu;
extern const std::span<const res::Accel> kMainAccelerators;
// The toolbar's buttons, left to right; 0 is a separator.
extern const std::span<const int> kMainToolbar;
// The status bar's panes after the message pane: the key indicators.
extern const std::span<const int> kStatusIndicators;

// The status-bar prompt of a command; "" when it has none.
const char* CommandPrompt(int id);
// The short name of a command, for tool tips; "" when it has none.
const char* CommandToolTip(int id);
// The text of a key indicator (ID_INDICATOR_...); "" for other ids.
const char* IndicatorText(int id);
