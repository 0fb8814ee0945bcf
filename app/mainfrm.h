#pragma once
// The main frame: menu, accelerators, toolbar and status bar around the view.
// It opens the measurement setup, hardware and channel dialogs, greys the
// document commands that mean nothing here, and asks the document's close
// rule before it closes. Commands reach the view first, then the frame.

#include <wx/frame.h>
#include <wx/utils.h>

#include <memory>
#include <string>

#include "platform/wintypes.h"

class CQuorin2010Doc;
class CQuorin2010View;
class wxEventFilter;

// How the key indicators read a lock key: wx's reading of the keyboard, a
// round trip to the display. Tests put a reader of their own here; nullptr
// gives wx's back. Returns the reader before.
using KeyStateReader = bool (*)(wxKeyCode key);
KeyStateReader SetKeyStateReader(KeyStateReader reader);

// The wx id of a command: wx's stock id where one exists, else the command's own
// (moved into the range that wx takes). "&Beenden" keeps its own id: the
// desktop's stock item would add a shortcut that the program does not have.
int WxCommandId(int id);

class CMainFrame : public wxFrame {
 public:
  // Creates the frame with menu, toolbar, status bar and the view; not shown.
  explicit CMainFrame(std::unique_ptr<CQuorin2010Doc> doc);
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  CQuorin2010View* GetView() const { return m_view; }
  CQuorin2010Doc* GetDocument() const { return m_doc.get(); }

  // Title from the document, then the view's initial update.
  void InitialUpdateFrame();

  void OnMeasSetup();
  void OnHardware();
  void OnMeasChannels();
  void OnAppAbout();
  void OnFilePrintSetup();

  // The session ends: a report line says so, and the frame closes without
  // the close rule.
  void OnEndSession();

  // Shows the key indicators as the keyboard's lock states are now. Keys
  // pressed or released in any of the program's windows and the frame's
  // activation bring this about; an idle program asks the keyboard nothing.
  void UpdateKeyIndicators();
  // The text of a status-bar pane (0 the message pane, 1 to 3 the indicators).
  std::string GetStatusPaneText(int pane) const;

 protected:
  // The view sees every command before the frame does.
  bool TryBefore(wxEvent& event) override;

 private:
  void CreateMenu();
  void CreateTools();
  void CreateStatus();
  void OnClose(wxCloseEvent& event);

  std::unique_ptr<CQuorin2010Doc> m_doc;
  CQuorin2010View* m_view = nullptr;
  bool m_forwarding = false;
  std::unique_ptr<wxEventFilter> m_keyFilter;
};
