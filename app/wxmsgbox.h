#pragma once
// The window program's message boxes: the platform seam answered by a wx
// message dialog with a modal loop of wx's own, parented to the main window
// while it is shown. Its text is broken into lines so that the box fits the
// screen it opens on, and Esc gives its cancelling answer. While the session
// ends a box is not shown and gives its cancelling answer; one that is open
// then ends with it.

// Installs the handler; the caption of the framework's boxes is the program's title.
void InstallWxMessageBoxes();
