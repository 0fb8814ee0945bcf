#pragma once
// Settings that ship beside the program in kelvix.ini, so that nothing such
// as a password is built into the code, and the other files shipped there.

#include <string>

struct ProgramSettings {
  // Administrator password while the user list file holds none; empty when
  // the settings file gives none.
  std::string defaultAdminPassword;
};

// A file that ships in the folder of the running program.
std::string ProgramFilePath(const std::string& name);
// kelvix.ini in the folder of the running program.
std::string ProgramSettingsPath();
// The configuration template beside the program: a new user directory gets
// its configuration file as a copy of it.
std::string ConfigTemplatePath();

// Reads the settings file; a missing file or key leaves the field empty.
ProgramSettings LoadProgramSettings(const std::string& path);

// Hands the settings to the objects that use them (the user list).
void ApplyProgramSettings(const ProgramSettings& settings);
