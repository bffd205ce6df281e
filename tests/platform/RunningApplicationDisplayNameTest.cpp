/*
 * Checks which candidate FakeRunningApplication::displayName picks, using a table where each row
 * fills some of the fake's fields and names the expected result. The rows run down the fallback
 * order: localized name, executable file name, the last component of the bundle location, bundle
 * identifier, then a text built from the process identifier.
 */
#include "platform/RunningApplication.h"

#include "fakes/FakeRunningApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(RunningApplicationDisplayName, TheFirstNameTheApplicationHasServes) {
    const QUrl executable("file:///usr/bin/gnome-text-editor");
    const QUrl bundle("file:///usr/share/applications/org.gnome.TextEditor.desktop");
    // One row: a label printed on failure, the fields the fake starts from, and the name it must
    // report.
    struct Case {
        const char* what;
        FakeRunningApplication::Fields fields;
        QString displayName;
    };
    // Only the last extension is cut, so python3.11 gives python3, while the leading dot of .tool
    // is not taken as one. A root location has no file name, so PID7 is used. A process identifier
    // of -1 gives <Unknown>, and 42 gives PID42.
    const Case cases[] = {
        {"localized name",
         {"Text Editor", executable, bundle, "org.gnome.TextEditor", 42},
         "Text Editor"},
        {"executable",
         {std::nullopt, executable, bundle, "org.gnome.TextEditor", 42},
         "gnome-text-editor"},
        {"executable without its extension",
         {.executableURL = QUrl("file:///usr/bin/python3.11"), .processIdentifier = 42},
         "python3"},
        {"bundle location without its extension",
         {.bundleURL = bundle, .bundleIdentifier = "org.gnome.TextEditor", .processIdentifier = 42},
         "org.gnome.TextEditor"},
        {"bundle location ending in a slash",
         {.bundleURL = QUrl("file:///opt/Editor.app/"), .processIdentifier = 42},
         "Editor"},
        {"bundle identifier",
         {.bundleIdentifier = "org.example.Tool", .processIdentifier = 42},
         "org.example.Tool"},
        {"no process", {.processIdentifier = -1}, "<Unknown>"},
        {"process identifier", {.processIdentifier = 42}, "PID42"},
        // The name is never empty: an empty candidate gives way to the next.
        {"empty localized name",
         {.localizedName = "", .executableURL = executable},
         "gnome-text-editor"},
        {"hidden file keeps its name", {.executableURL = QUrl("file:///opt/.tool")}, ".tool"},
        {"root location", {.executableURL = QUrl("file:///"), .processIdentifier = 7}, "PID7"},
        {"empty identifier", {.bundleIdentifier = "", .processIdentifier = 7}, "PID7"},
    };
    for (const auto& [what, fields, displayName] : cases) {
        // The label goes into the failure message, so a failing row can be told apart from the
        // others.
        EXPECT_EQ(FakeRunningApplication(fields).displayName(), displayName) << what;
    }
}

}  // namespace
