#pragma once
// The window program's message boxes: the platform seam answered by
// wxMessageDialog, parented to the main window while it is shown.

// Installs the handler; the caption of the framework's boxes is the program's title.
void InstallWxMessageBoxes();
