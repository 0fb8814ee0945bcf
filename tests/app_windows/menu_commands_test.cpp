// Every command of the main frame as the user gives it: from the menu, with
// its keys and from the toolbar, each sent through the frame as wx delivers
// it, with what must run. The dialogs, choosers and message boxes are
// answered by the test, which writes down every one that opens.

#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shellrules.h"
#include "program_fixture.h"
#include "resources/menu_mainframe.h"
#include "support/wait_until.h"
#include "tools_source/filetools.h"

namespace {

// A key combination as wx accelerator flags plus a key code; PressKey turns the flags into the
// Ctrl, Shift and Alt states of a synthetic key event.
struct Key {
  int flags;  // wxACCEL_...
  int code;   // wx key code
};

// One row of the expected command table, covering where the command sits in the menu bar, its
// label, its keys, whether it is greyed or locked, and the log that Run must return for it.
struct Command {
  int id;
  int menu;  // -1: not in the menu
  int pos;   // place in its menu, separators counted
  const wchar_t* text;
  // Each key here is counted, and the total must equal the size of kMainAccelerators. An empty
  // list means the command has no key of its own.
  std::vector<Key> keys;
  // A greyed command must be disabled in its menu, on the toolbar and by its update handler.
  // Sending it must also find no handler.
  bool greyed;
  bool locked;      // needs the administrator right: without it, the lock's message only
  std::string ran;  // what opened, in order; "" for nothing
};

// The menus, their item counts and the toolbar, left to right (0 a separator).
const wchar_t* const kMenuTitles[] = {L"&Datei", L"&Bearbeiten", L"&Ansicht", L"Messung", L"Einstellungen", L"&Hilfe"};
// The counts include separators. Every position that no Command claims must be a separator: in the
// Datei menu, for example, the commands take positions 0–3, 5–7, 9 and 11, which leaves 4, 8 and
// 10.
constexpr int kMenuItemCounts[] = {12, 5, 2, 5, 7, 7};
// Each nonzero id here must also appear in the command table, because the toolbar loop looks up
// its row there and asserts that it exists.
constexpr int kToolbarOrder[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                                 0,           ID_FILE_PRINT, 0,           ID_APP_ABOUT};

// Answers every modal wx dialog with Cancel before it shows, and writes down
// which kind it was.
class ModalProbe : public wxModalDialogHook {
 public:
  // Registering in the constructor catches every modal dialog shown while the fixture lives. The
  // log vector is borrowed and must outlive the probe.
  explicit ModalProbe(std::vector<std::string>* log) : log_(log) { Register(); }
  ~ModalProbe() override { Unregister(); }

 protected:
  // Returning anything other than wxID_NONE makes wx skip showing the dialog and use that value as
  // the ShowModal result. So no dialog ever blocks the test.
  int Enter(wxDialog* dlg) override {
    // The print and page setup checks come before the generic class name, so these two log entries
    // match the table whatever concrete class the platform uses.
    if (dynamic_cast<wxPrintDialogBase*>(dlg) != nullptr) {
      log_->push_back("print dialog");
    } else if (dynamic_cast<wxPageSetupDialogBase*>(dlg) != nullptr) {
      log_->push_back("page setup dialog");
    } else {
      log_->push_back("dialog " + wxString(dlg->GetClassInfo()->GetClassName()).ToStdString());
    }
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}

 private:
  std::vector<std::string>* log_;
};

// Writes down every message box; a question is answered with No.
class BoxProbe {
 public:
  explicit BoxProbe(std::vector<std::string>* log) {
    // The handler replaces the process-wide one, and the previous handler is kept so the
    // destructor can restore it.
    previous_ = platform::SetMessageBoxHandler([log](const std::string& text, const std::string&, UINT type) {
      log->push_back("box:" + text);
      // Yes/No questions get No, so the exit question and the delete question go no further. Every
      // other box type gets the platform's default answer.
      return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : platform::DefaultMessageBoxAnswer(type);
    });
  }
  ~BoxProbe() { platform::SetMessageBoxHandler(previous_); }
  // A copy would restore the same previous handler a second time when it is destroyed.
  BoxProbe(const BoxProbe&) = delete;
  BoxProbe& operator=(const BoxProbe&) = delete;

 private:
  platform::MessageBoxHandler previous_;
};

// How a box about the viewer ends: the way to another one.
const std::string kOtherViewer =
    " Ein anderes Anzeigeprogramm kann mit der Umgebungsvariablen KELVIX_TEXT_VIEWER gew\xE4hlt werden.";

class MenuCommandTest : public ProgramTest {
 protected:
  // Start must yield a frame. Every shell dialog is then replaced by a stub that logs and cancels,
  // so each command's visible effect becomes a log entry.
  void SetUp() override {
    PrepareUserDir(2);
    ASSERT_NE(Start(), nullptr);
    // Names the dialog's parent, so the table can require, for example, that options opens over
    // the view and setup opens over the frame.
    auto who = [this](wxWindow* parent) {
      return std::string(parent == nullptr ? "none" : parent == frame_ ? "frame" : parent == View() ? "view" : "other");
    };
    // Builds a stub that logs "name(parent)" and returns kIdCancel.
    auto modal = [this, who](const char* name) {
      return [this, who, name](wxWindow* parent) {
        log_.push_back(std::string(name) + "(" + who(parent) + ")");
        return kIdCancel;
      };
    };
    ShellDialogs& d = Dialogs();
    d.setMeas = modal("setMeas");
    d.hardware = modal("hardware");
    d.options = modal("options");
    d.password = modal("password");
    d.startStop = modal("startStop");
    d.measChan = modal("measChan");
    d.userList = modal("userList");
    d.about = modal("about");
    // The folder chooser logs its caption and returns -1; the file chooser returns kIdCancel.
    // Neither stub writes a result path, so no setting changes.
    d.chooseFolder = [this](const std::string& caption, const std::string&, const std::string&, std::string*) {
      log_.push_back("chooseFolder(" + caption + ")");
      return -1;
    };
    d.chooseFile = [this](wxWindow*, const std::string& title, const std::string&, const std::string&,
                          const std::string&, const std::string&, std::string*) {
      log_.push_back("chooseFile(" + title + ")");
      return kIdCancel;
    };
    // Logs both the grid set's name and the caption, e.g. "gridSetup(GRID_RESULT, Tabelle Setup
    // Ergebnis)".
    d.gridSetup = [this](CGridColInfo* set, const std::string& name) {
      log_.push_back(std::string("gridSetup(") + set->GetName() + ", " + name + ")");
      return kIdCancel;
    };
    // A viewer that cannot start leaves a report line with its call.
    SetTextViewer(viewer_.c_str());
  }
  // Clears the viewer so nothing after this test keeps the path inside this test's directory.
  void TearDown() override { SetTextViewer(nullptr); }

  // Sends a command and tells what opened; *handled: whether anything took it.
  std::string Run(bool admin, const std::function<bool()>& send, bool* handled = nullptr) {
    // Each call starts from the same state: the requested right, no active user and no errors.
    // That is why Start / Stop expects the no-user box and Fehler quittieren expects the no-errors
    // box.
    g_ProgIniFile.SetAdmin(admin ? TRUE : FALSE);
    g_UserList.ClearActiveUser();
    g_LogFile.ResetErrors();
    const std::string report = UserFile("KELVIX.LOG");
    // The size is taken before sending, so only report lines this command adds are searched.
    const std::size_t reportSize = ReadFileBytes(report).size();
    wxToolBar* tools = frame_->GetToolBar();
    wxStatusBar* status = frame_->GetStatusBar();
    log_.clear();

    const bool took = send();
    if (handled != nullptr) *handled = took;

    // A preview is a top-level frame, not a modal dialog, so the hook never sees it. It is found
    // here, logged by its title and closed.
    for (wxWindow* w : wxTopLevelWindows) {
      if (auto* preview = dynamic_cast<wxPreviewFrame*>(w)) {
        log_.push_back("preview(" + preview->GetTitle().ToStdString() + ")");
        preview->Close(true);
      }
    }
    wxTheApp->ProcessIdle();
    // The view toggles hide a bar. It is logged and shown again so that the next command starts
    // with both bars visible.
    if (!tools->IsShown()) {
      log_.push_back("toolbar hidden");
      tools->Show();
    }
    if (!status->IsShown()) {
      log_.push_back("status bar hidden");
      status->Show();
    }
    const std::string after = ReadFileBytes(report);
    // If the report got shorter, substr with the old size would throw std::out_of_range. With
    // std::min, added is empty instead.
    const std::string added = after.substr(std::min(reportSize, after.size()));
    // The viewer path names nothing, so its failed call leaves a "Call: <viewer> <report>" line,
    // which is logged as the viewer having been tried on the report.
    if (added.find("Call: " + viewer_ + " " + report) != std::string::npos) log_.push_back("viewer(report file)");

    std::string out;
    // Entries are joined in the order they happened, e.g. "password(view) | box:Passwort
    // ung\xFCltig".
    for (const std::string& s : log_) out += (out.empty() ? "" : " | ") + s;
    return out;
  }

  // The key as GTK hands it over: the frame's accelerator table gives the
  // command, which goes to the frame as a menu event, else as a button click.
  bool PressKey(const Key& key, int* command) {
    // GetCommand matches code and modifiers against the frame's table and returns -1 when no entry
    // fits, in which case nothing is sent.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key.code;
    event.SetControlDown((key.flags & wxACCEL_CTRL) != 0);
    event.SetShiftDown((key.flags & wxACCEL_SHIFT) != 0);
    event.SetAltDown((key.flags & wxACCEL_ALT) != 0);
    *command = frame_->GetAcceleratorTable()->GetCommand(event);
    if (*command == -1) return false;
    wxCommandEvent menu(wxEVT_MENU, *command);
    // The menu event goes first; the button event is only tried when no handler took the menu
    // event. The result tells whether either one was taken.
    if (frame_->HandleWindowEvent(menu)) return true;
    wxCommandEvent button(wxEVT_BUTTON, *command);
    return frame_->HandleWindowEvent(button);
  }

  // Declared before both probes, so it exists when they register and is still alive when they
  // unregister, since members are destroyed in reverse order.
  std::vector<std::string> log_;
  // A path inside dir_ that this test never creates, so starting it always fails.
  std::string viewer_ = dir_.file("kein-viewer");
  ModalProbe modals_{&log_};
  BoxProbe boxProbe_{&log_};
};

TEST_F(MenuCommandTest, EveryCommandRunsItsHandler) {
  const std::string report = UserFile("KELVIX.LOG");
  // Both texts embed the full report path, so they are built after UserFile resolves it.
  const std::string askDelete = "box:Reportfile <" + report + "> l\xF6schen ?";
  const std::string noViewer = "box:Reportfile <" + report +
                               "> kann nicht angezeigt werden: kein Anzeigeprogramm gefunden (versucht: <" + viewer_ +
                               ">)." + kOtherViewer;
  const std::vector<Command> commands = {
      {ID_FILE_NEW, 0, 0, L"&Neu\tStrg+N", {{wxACCEL_CTRL, 'N'}}, true, false, ""},
      {ID_FILE_OPEN, 0, 1, L"Ö&ffnen...\tStrg+O", {{wxACCEL_CTRL, 'O'}}, true, false, ""},
      {ID_FILE_SAVE, 0, 2, L"S&peichern\tStrg+S", {{wxACCEL_CTRL, 'S'}}, true, false, ""},
      {ID_FILE_SAVE_AS, 0, 3, L"Speichern &unter...", {}, true, false, ""},
      {ID_FILE_PRINT, 0, 5, L"&Drucken...\tStrg+P", {{wxACCEL_CTRL, 'P'}}, false, false, "print dialog"},
      {ID_FILE_PRINT_PREVIEW, 0, 6, L"Sei&tenansicht", {}, false, false, "preview(Seitenansicht)"},
      {ID_FILE_PRINT_SETUP, 0, 7, L"Drucker&einrichtung...", {}, false, false, "page setup dialog"},
      {ID_FILE_MRU_FILE1, 0, 9, L"Letzte Datei", {}, true, false, ""},
      {ID_APP_EXIT, 0, 11, L"&Beenden", {}, false, false, "box:Programm wirklich beenden J/N ?"},
      {ID_EDIT_UNDO, 1, 0, L"&Rückgängig\tStrg+Z", {{wxACCEL_CTRL, 'Z'}, {wxACCEL_ALT, WXK_BACK}}, true, false, ""},
      {ID_EDIT_CUT, 1, 2, L"&Ausschneiden\tStrg+X", {{wxACCEL_CTRL, 'X'}, {wxACCEL_SHIFT, WXK_DELETE}}, true, false, ""},
      {ID_EDIT_COPY, 1, 3, L"&Kopieren\tStrg+C", {{wxACCEL_CTRL, 'C'}, {wxACCEL_CTRL, WXK_INSERT}}, true, false, ""},
      {ID_EDIT_PASTE, 1, 4, L"E&infügen\tStrg+V", {{wxACCEL_CTRL, 'V'}, {wxACCEL_SHIFT, WXK_INSERT}}, true, false, ""},
      {ID_VIEW_TOOLBAR, 2, 0, L"&Symbolleiste", {}, false, false, "toolbar hidden"},
      {ID_VIEW_STATUS_BAR, 2, 1, L"S&tatusleiste", {}, false, false, "status bar hidden"},
      {ID_MEAS_STARTSTOP, 3, 0, L"&Start / Stop", {}, false, false,
       "box:Kein aktiver User gesetzt! Start/Stop nicht m\xF6glich!"},
      {ID_MEAS_SETUP, 3, 2, L"&Setup", {}, false, false, "setMeas(frame)"},
      {ID_MEAS_HARDWARE, 3, 3, L"&Hardware", {}, false, false, "hardware(frame)"},
      {ID_MEAS_CHANNELS, 3, 4, L"&Messkanäle", {}, false, false, "measChan(frame)"},
      {ID_PROGRAM_OPTIONS, 4, 0, L"Programm Optionen", {}, false, false, "options(view)"},
      {ID_ADMIN_PASSWORD, 4, 2, L"Administrator Passwort eingeben", {}, false, false,
       "password(view) | box:Passwort ung\xFCltig"},
      {ID_SETUP_RESULT_TABLE, 4, 4, L"Setup Ergebnis Tabelle", {}, false, false,
       "gridSetup(GRID_RESULT, Tabelle Setup Ergebnis)"},
      {ID_USER_DIRECTORY, 4, 5, L"Benutzer Verzeichnis auswählen", {}, false, true,
       "chooseFolder(Benutzer Verzeichnis ausw\xE4hlen...)"},
      {ID_CONFIG_FILE, 4, 6, L"Konfigurations File auswählen", {}, false, true,
       "chooseFile(KelVIX Konfigurations File ausw\xE4hlen...)"},
      {ID_APP_ABOUT, 5, 0, L"Inf&o über KELVIX...", {}, false, false, "about(frame)"},
      {ID_REPORTFILE_OPEN, 5, 2, L"Reportfile öffnen", {}, false, false, noViewer + " | viewer(report file)"},
      {ID_REPORTFILE_DELETE, 5, 3, L"Reportfile löschen", {}, false, true, askDelete},
      {ID_ERROR_ACKNOWLEDGE, 5, 5, L"Fehler quittieren", {}, false, false, "box:Es sind keine Fehler aufgetreten"},
      {ID_NEXT_PANE, -1, 0, nullptr, {{0, WXK_F6}}, true, false, ""},
      {ID_PREV_PANE, -1, 0, nullptr, {{wxACCEL_SHIFT, WXK_F6}}, true, false, ""},
  };
  // Without the right, every locked command must show only this box and open nothing else.
  const std::string lockMessage = std::string("box:") + shelltext::kNoAdmin;

  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), std::size(kMenuTitles));
  for (std::size_t m = 0; m < std::size(kMenuTitles); ++m) {
    EXPECT_EQ(bar->GetMenuLabel(m), wxString(kMenuTitles[m]));
    EXPECT_EQ(bar->GetMenu(m)->GetMenuItemCount(), static_cast<std::size_t>(kMenuItemCounts[m])) << m;
    // Runs the frame's update handlers on each menu, so IsEnabled below reflects them rather than
    // the items' initial state.
    bar->GetMenu(m)->UpdateUI(frame_->GetEventHandler());
  }
  // Marks each menu position claimed by a command; unmarked positions are checked later to be
  // separators.
  std::vector<std::vector<bool>> isCommand(std::size(kMenuTitles));
  for (std::size_t m = 0; m < std::size(kMenuTitles); ++m) isCommand[m].resize(bar->GetMenu(m)->GetMenuItemCount());
  std::size_t keyCount = 0;

  for (const Command& c : commands) {
    SCOPED_TRACE(::testing::Message() << "command " << c.id);
    // All ids in the menu, keys and toolbar are compared in wx form, so each application id is
    // mapped once here.
    const int wxId = WxCommandId(c.id);

    // The menu item, and the command sent from it.
    if (c.menu >= 0) {
      wxMenu* menu = bar->GetMenu(c.menu);
      const wxMenuItem* item = menu->FindItemByPosition(c.pos);
      ASSERT_NE(item, nullptr);
      isCommand[c.menu][c.pos] = true;
      EXPECT_EQ(item->GetId(), wxId);
      EXPECT_EQ(item->GetItemLabel(), wxString(c.text));
      EXPECT_EQ(item->IsEnabled(), !c.greyed);
      // Each menu command runs both without and with the right. Only locked rows differ:
      // ID_USER_DIRECTORY gives the lock box without it and chooseFolder(...) with it.
      for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "with the right" : "without the right");
        bool handled = false;
        const std::string ran = Run(
            admin, [&] { return menu->SendEvent(wxId, item->IsCheckable() ? !item->IsChecked() : -1); }, &handled);
        EXPECT_EQ(ran, c.locked && !admin ? lockMessage : c.ran);
        // The rule does not depend on the right: a greyed command is taken by nothing in either
        // pass.
        EXPECT_EQ(handled, !c.greyed);
      }
    }

    // Its keys.
    for (const Key& key : c.keys) {
      SCOPED_TRACE(::testing::Message() << "key " << key.flags << "+" << key.code);
      ++keyCount;
      int command = 0;
      bool handled = false;
      // Keys run with the right only. No command in the table that has keys is locked, so the
      // expected log is always c.ran.
      EXPECT_EQ(Run(true, [&] { return PressKey(key, &command); }, &handled), c.ran);
      // The accelerator table must map the key to this command's own id, not merely to some
      // handled command.
      EXPECT_EQ(command, wxId);
      EXPECT_EQ(handled, !c.greyed);
    }

    // Greyed wherever it shows.
    wxUpdateUIEvent update(wxId);
    // Sent straight to the frame, so commands without a menu item, such as the pane keys, are
    // checked as well. A handler that never calls Enable counts as not greyed.
    update.SetEventObject(frame_);
    frame_->HandleWindowEvent(update);
    EXPECT_EQ(update.GetSetEnabled() && !update.GetEnabled(), c.greyed);
  }
  // The table must list exactly as many keys as the accelerator list holds, so a key added or
  // dropped there fails this check.
  EXPECT_EQ(kMainAccelerators.size(), keyCount);
  for (std::size_t m = 0; m < isCommand.size(); ++m) {
    for (std::size_t pos = 0; pos < isCommand[m].size(); ++pos) {
      if (!isCommand[m][pos]) {
        EXPECT_TRUE(bar->GetMenu(m)->FindItemByPosition(pos)->IsSeparator()) << m << " " << pos;
      }
    }
  }

  // The toolbar's buttons send the same commands; the greyed ones are disabled.
  wxToolBar* tools = frame_->GetToolBar();
  ASSERT_NE(tools, nullptr);
  // Recursive update UI sets the tools' enabled state from the frame's handlers before
  // GetToolEnabled reads it.
  frame_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  ASSERT_EQ(tools->GetToolsCount(), std::size(kToolbarOrder));
  for (std::size_t i = 0; i < std::size(kToolbarOrder); ++i) {
    const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
    if (kToolbarOrder[i] == 0) {
      EXPECT_TRUE(tool->IsSeparator()) << i;
      continue;
    }
    SCOPED_TRACE(::testing::Message() << "tool " << kToolbarOrder[i]);
    // Every toolbar command must have a row, because its expected log and greyed state come from
    // there.
    const auto row = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.id == kToolbarOrder[i]; });
    ASSERT_NE(row, commands.end());
    const int wxId = WxCommandId(row->id);
    ASSERT_EQ(tool->GetId(), wxId);
    EXPECT_EQ(tools->GetToolEnabled(wxId), !row->greyed);
    // A click is sent as a non-toggled left click with the right, and must produce exactly the log
    // the menu produced.
    EXPECT_EQ(Run(true, [&] { return tools->OnLeftClick(wxId, false); }), row->ran);
  }
}

// A viewer that starts and then fails is told in a box once it has ended,
// and in the report file; one that ends well says nothing. The command
// itself never waits for the viewer.
TEST_F(MenuCommandTest, ViewerThatFailsAfterItsStartIsToldInABox) {
  // Writes a shell script into dir_ and makes it executable, so the frame can start it as the
  // viewer.
  auto script = [this](const std::string& name, const std::string& body) {
    const std::string path = dir_.file(name);
    EXPECT_TRUE(WriteFileBytes(path, "#!/bin/sh\n" + body));
    ::chmod(path.c_str(), 0755);
    return path;
  };
  struct Case {
    std::string viewer;
    std::string told;  // how it ended; "" for nothing
  };
  // Three ends are covered: exit status 4, death by signal 9 from the script killing itself, and a
  // clean exit from /bin/true.
  const Case cases[] = {
      {script("no-handler.sh", "exit 4\n"), "mit Exit-Status 4 beendet"},
      {script("killed.sh", "kill -KILL $$\n"), "durch Signal 9 beendet"},
      {"/bin/true", ""},
  };
  const std::string report = UserFile("KELVIX.LOG");
  // Menu 5 is Hilfe, which holds Reportfile öffnen; the assert checks that the id really is there.
  wxMenu* help = frame_->GetMenuBar()->GetMenu(5);
  const int id = WxCommandId(ID_REPORTFILE_OPEN);
  ASSERT_NE(help->FindItem(id), nullptr);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer);
    SetTextViewer(c.viewer.c_str());
    const std::size_t reportSize = ReadFileBytes(report).size();
    log_.clear();
    // The log must still be empty right after sending, which shows the command returned without
    // waiting for the viewer.
    ASSERT_TRUE(help->SendEvent(id));
    EXPECT_TRUE(log_.empty());
    // A tick of the window's timer takes the viewer's end; a box follows the
    // tick, so that it never holds the timer.
    ASSERT_TRUE(WaitUntil([this] {
      // The timer tick is driven by hand until no started viewer is left pending.
      View()->OnTimer();
      return PendingViewerCount() == 0;
    }));
    // Even after the tick that took the viewer's end, no box may have shown yet; it comes only
    // once pending events run.
    EXPECT_TRUE(log_.empty()) << log_.front();
    wxTheApp->ProcessPendingEvents();

    // Only lines written since this case started are searched.
    const std::string added = ReadFileBytes(report).substr(reportSize);
    // A viewer that exits cleanly leaves neither a box nor a "nicht angezeigt" line.
    if (c.told.empty()) {
      EXPECT_TRUE(log_.empty()) << log_.front();
      EXPECT_EQ(added.find("nicht angezeigt"), std::string::npos) << added;
      continue;
    }
    // A failing viewer gets exactly one box, whose text names the viewer and how it ended.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "box:Reportfile <" + report + "> kann nicht angezeigt werden: Anzeigeprogramm <" + c.viewer +
                           "> " + c.told + "." + kOtherViewer);
    // The report line carries the same end text, followed by " (-3) - Datei: filetools (Zeile ",
    // so both the code and the source file name are checked.
    EXPECT_NE(added.find("Datei <" + report + "> nicht angezeigt: Anzeigeprogramm <" + c.viewer + "> " + c.told +
                         " (-3) - Datei: filetools (Zeile "),
              std::string::npos)
        << added;
  }
}

}  // namespace
