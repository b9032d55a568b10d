// Interface descriptions (".vui" texts and files): a small GUI written as a
// tree of nodes, parsed into a document, drawn every frame with the GUI
// library's widgets, its check boxes and sliders bound to the caller's
// variables by name, and the ids of its pressed buttons reported back.
//
//     Window "Settings" {
//         Heading "Audio"
//         Checkbox "Mute" bind=mute
//         Slider "Volume" bind=volume min=0 max=1
//         Row { Button#apply "Apply"  Button#close "Close" }
//     }
//
// A node is a type word, "#id" right after it, an optional quoted text,
// key=value attributes and children in braces. Comments are /* */ and //.
// Nodes nest at most `VuiMaxDepth` deep; deeper text fails to parse. Parse
// errors read "line %d: %s" and are kept in one process-wide buffer that
// the next failure overwrites. GUI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TlnGui {

// The library keeps fewer than 100 windows nested in one another.
constexpr int VuiMaxDepth = 64;
// Larger files are not read ("read error").
constexpr size_t VuiMaxFileBytes = 1024 * 1024;

struct VuiNode {
    std::string type;
    std::string id;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes; // file order
    std::vector<VuiNode> children;
};

struct VuiDocument {
    std::vector<VuiNode> nodes;
    bool valid = false; // the last parse into it succeeded
};

// Owns at most one document; moving it moves the document.
using VuiDocumentHandle = std::unique_ptr<VuiDocument>;

enum VuiBindingKind { VuiBindBool = 0, VuiBindFloat = 1, VuiBindInt = 2 };

struct VuiBinding {
    const char* name = nullptr; // owned by the caller
    int kind = VuiBindBool;
    void* value = nullptr; // bool*, float* or int* by kind
};

struct VuiContext {
    std::vector<VuiBinding> bindings;
    std::vector<std::string> clicked; // ids of the buttons pressed by the last RenderVui
};

void CreateVuiDocument(VuiDocumentHandle* handle);
void DestroyVuiDocument(VuiDocumentHandle* handle);
bool IsVuiDocumentValid(const VuiDocumentHandle* handle);

// Replaces the document's nodes (making one in an empty handle); nodes read
// before an error stay, but the document is then not valid. `error_out`
// (may be null) gets null on success, else the error text.
bool ParseVui(const char* text, size_t length, VuiDocumentHandle* handle, const char** error_out);
// "could not open .vui file" or "read error" (also for a file over
// `VuiMaxFileBytes` or one that is not a regular file) leave the document
// untouched.
bool LoadVuiFile(const char* path, VuiDocumentHandle* handle, const char** error_out);

// Draws a valid document; empties and refills `context->clicked`.
void RenderVui(const VuiDocumentHandle* handle, VuiContext* context);

// One watched file at a time; its modification time is compared in whole
// seconds. Null stops watching (false). The handle must outlive the watch.
bool WatchVuiFile(const char* path, VuiDocumentHandle* handle);
// Reloads the watched file when its time changed; a failed reload is
// retried only after the next change. Nothing is looked at while no file is
// watched.
void PollVuiFile();

} // namespace TlnGui
