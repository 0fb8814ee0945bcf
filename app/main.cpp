// Entry point of the data logger: the window program on wxWidgets.
#include <wx/app.h>

int main(int argc, char** argv) { return wxEntry(argc, argv); }
