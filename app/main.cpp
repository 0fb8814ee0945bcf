// Entry point of the data logger: the window program on wxWidgets.
#include <wx/app.h>

#include <csignal>

int main(int argc, char** argv) {
  // Under a file-size limit (ulimit -f) a write past it must fail with EFBIG
  // and show on its channel, not kill the program with a torn record.
  std::signal(SIGXFSZ, SIG_IGN);
  return wxEntry(argc, argv);
}
