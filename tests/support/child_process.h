#pragma once
// Runs a piece of a test in a child process: for what the test process
// itself cannot do (read as a user without rights while the tests run as
// root) or must not do (wait for ever on a fault).

#include <sys/types.h>

#include <functional>
#include <string>

// Runs fn in a forked child and returns the text it returned. With
// asOtherUser, a child started as root first becomes the user "nobody", so
// that file permissions hold for it. A child that dies, or does not end
// within 30 seconds (it is then killed), gives "(child failed)".
std::string RunInChild(const std::function<std::string()>& fn, bool asOtherUser = false);

// The id of a process that has ended and been waited for: no process runs
// under it until the system hands it out again. -1 when none could start.
pid_t EndedProcessId();
