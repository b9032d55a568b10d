// Modal dialogs in the immediate-mode manner: call the dialog function every
// frame while it may show and read its answer when there is one. A message
// box shows a text with OK, OK and Cancel, or Yes and No, fading in; the
// open and save dialogs list one folder (sub-folders first), walk up and
// down, filter files by one extension and return the chosen path. Names
// from the disk are drawn as text, never used as a format. GUI thread
// only: the pending boxes and the two file dialogs are process-wide.
#pragma once

#include <string>
#include <vector>

namespace TlnGui {

using MessageBoxButtons = int;
enum : MessageBoxButtons {
    MessageBoxButtonsOk = 0, // also any value not listed
    MessageBoxButtonsOkCancel = 1,
    MessageBoxButtonsYesNo = 2,
};

using MessageBoxResult = int;
enum : MessageBoxResult {
    MessageBoxNoAnswer = 0,
    MessageBoxOk = 1,
    MessageBoxCancel = 2,
    MessageBoxYes = 3,
    MessageBoxNo = 4,
};

// Asks for the box with this GUI id to open at its next MessageBox call;
// up to 16 can wait at once, a 17th takes the first one's place.
void OpenMessageBox(const char* id);
MessageBoxResult MessageBox(const char* id, const char* text, MessageBoxButtons buttons);

struct FileDialogState {
    bool open = false;      // showing: set on the first call, cleared on an answer
    bool save_mode = false; // "Save" in place of "Open"
    std::string folder;     // the folder listed; reset to the working folder on opening
    std::string filter;     // extension with its dot (".vui"); empty matches every file
    char name[256] = {};
    std::vector<std::string> folders; // sorted byte-wise
    std::vector<std::string> files;   // the matching ones, sorted byte-wise
    bool refresh = false;             // the lists are rebuilt before drawing
};

using FileDialogStatus = int;
enum : FileDialogStatus {
    FileDialogShowing = 0,
    FileDialogChosen = 1, // `path` holds the answer
    FileDialogCancelled = 2,
};

struct FileDialogResult {
    FileDialogStatus status = FileDialogShowing;
    std::string path;
};

// The open dialog ("Open File##tln"); the filter is taken only when it is
// not showing yet.
FileDialogResult OpenFileDialog(const char* filter);
// The save dialog ("Save File##tln"); when not showing yet, the filter and a
// non-null default name (cut to 255 bytes) are taken.
FileDialogResult SaveFileDialog(const char* default_name, const char* filter);
// "*.tar.gz" and ".gz" give ".gz", "png" gives ".png", null, "" and "*"
// give "" (every file).
void SetFileDialogFilter(const char* filter, std::string* out);
// What both dialogs draw, over any state; on FileDialogChosen `path_out`
// gets the folder joined with the name (an absolute name replaces it).
FileDialogStatus FileDialog(FileDialogState* state, const char* title, std::string* path_out);

} // namespace TlnGui
