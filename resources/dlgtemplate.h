#pragma once
// A dialog or form template as data: the controls with their ids, kinds,
// texts and rectangles in dialog units. The window layer turns a template
// into real controls (grid/templatedlg.h); nothing here knows the toolkit.
//
// Texts are Windows-1252 (the window sources are compiled so that their
// literals are), "&" marks an access key and "&&" shows one "&".

#include <initializer_list>
#include <span>

namespace res {

enum class Kind {
  Static,      // text label
  Edit,        // one-line edit field
  Button,      // push button
  DefButton,   // default push button (Enter)
  GroupBox,    // frame with a title; also the placeholder that a table takes over
  CheckBox,
  DropList,    // drop-down list without an edit field
  DropDown,    // drop-down list with an edit field
  ListBox,
  TreeView,
  Icon,        // the program's icon
};

// Style bits of a control.
enum Style : unsigned {
  kNone = 0,
  kDisabled = 1u << 0,
  kReadOnly = 1u << 1,    // edit: read-only
  kHidden = 1u << 2,
  kCenter = 1u << 3,      // static, edit: centred text
  kRight = 1u << 4,       // static: right-aligned text
  kPassword = 1u << 5,    // edit: hides what is typed
  kMultiline = 1u << 6,   // edit: several lines
  kVScroll = 1u << 7,     // list, drop-down, edit: vertical scroll bar
  kSort = 1u << 8,        // list, drop-down: sorted entries
  kNoTabStop = 1u << 9,
  kAlwaysVScroll = 1u << 10,  // list box: scroll bar shown also when not needed
};

struct Control {
  int id;  // -1 for controls that nothing addresses
  Kind kind;
  const char* text;
  int x, y, cx, cy;  // dialog units
  unsigned style = kNone;
};

struct Dialog {
  int id;
  const char* caption;  // "" for a form without caption
  int cx, cy;           // dialog units
  int fontSize;         // points of the template's font
  std::span<const Control> controls;
};

}  // namespace res
