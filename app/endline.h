#pragma once
// The report line of the program's end ("Programm Stop durch User: ...",
// "Programm Ende durch Sitzungsende ...") is the run's last: the measurement
// first closes its data files and tells what it still had to tell of them
// and of the module. So the line is taken when the end is decided and written
// once the measurement has ended (the view's end).

#include <string>

// The end's line, to be written by ReportEndLine.
void SetEndLine(std::string line);
// Writes the waiting end line, once; nothing when none waits.
void ReportEndLine();
