#pragma once
// The folder chooser: a title line, the edit field for a typed folder and
// the folder tree below it.

#include "resources/dlgtemplate.h"

constexpr int IDC_PATH_TITLE = 14146;
constexpr int IDC_PATH_TREE = 14145;    // placeholder that the folder tree takes over
constexpr int IDC_PATH_STATUS = 14147;  // status text, kept hidden
constexpr int IDC_PATH_EDIT = 14148;

extern const res::Dialog kTmplPathDialog;
