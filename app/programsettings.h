#pragma once
// Settings that ship beside the program in kelvix.ini, so that nothing such
// as a password is built into the code, and the other files shipped there.

#include <string>

struct ProgramSettings {
  // Administrator password while the user list file holds none; empty when
  // the settings file gives none.
  std::string defaultAdminPassword;
  // The CAN library to load ([CAN] Library); empty for the vendor's library.
  std::string canLibrary;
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

// The file the CAN layer loads for a Library value: a bare name as it
// stands (the system's library search, the program's folder first), an
// absolute path as it stands, a relative path from the program's folder.
std::string CanLibraryFile(const std::string& value);

// Hands the settings to the objects that use them (the user list, the CAN
// library loader).
void ApplyProgramSettings(const ProgramSettings& settings);
