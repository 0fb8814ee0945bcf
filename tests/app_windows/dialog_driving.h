#pragma once
// Driving the program's dialogs from a test: button clicks as the user
// makes them, the dialog whose modal loop runs, steps inside a dialog that
// the code under test runs modally, and where a table shows a column.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/testing.h>
#include <wx/toplevel.h>

#include <functional>
#include <utility>

#include "settings/gridtools.h"

// A click on a button: its handlers run as for the user's click.
inline void ClickButton(wxWindow* button) {
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// The innermost dialog whose modal loop runs; nullptr when none does.
inline wxDialog* InnermostModal() {
  wxDialog* found = nullptr;
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* d = dynamic_cast<wxDialog*>(w); d != nullptr && d->IsModal()) found = d;
  }
  return found;
}

// Runs fn inside the modal loop that the code under test opens next.
inline void WhenModal(std::function<void(wxDialog*)> fn) {
  wxTheApp->CallAfter([fn] {
    if (wxDialog* d = InnermostModal()) {
      fn(d);
    } else {
      WhenModal(fn);
    }
  });
}

// One step inside a dialog that the program runs modally (wxTEST_DIALOG).
template <class Dlg>
class Drive : public wxExpectModalBase<Dlg, Drive<Dlg>> {
 public:
  explicit Drive(std::function<int(Dlg*)> step) : step_(std::move(step)) {}

 protected:
  int OnInvoked(Dlg* dlg) const override { return step_(dlg); }

 private:
  std::function<int(Dlg*)> step_;
};

// The grid column that shows the data id; a test failure when none does.
inline int ColumnOf(const CGridColInfo& cols, int id) {
  const int index = cols.FindById(id);
  if (index <= 0) {
    ADD_FAILURE() << "no column " << id;
    return 0;
  }
  return cols.GetPos(index - 1);
}
