/*
 * Builds a throwaway desktop inside a temporary folder, once per process. The constructor points
 * XDG_DATA_HOME, XDG_DATA_DIRS and PATH into the folder. It then copies the machine's MIME
 * database files, writes a small icon theme and one standalone icon, creates stub executables and
 * writes the desktop entries the tests look up. instance() hands out one function-local static, so
 * the environment is set by the first test that asks and stays for the rest of the run. path() and
 * the two applications folders resolve names against the temporary folder, write() creates missing
 * parent folders before writing, and program() makes an executable stub on first request and
 * returns the same file afterwards.
 */
#include "TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>

// A function-local static is built on the first call only, so the environment variables change
// once, when a test first asks for the desktop; every test calls this at its start for that
// reason.
TestDesktop& TestDesktop::instance() {
    static TestDesktop desktop;
    return desktop;
}

QString TestDesktop::homeApplications() const {
    // The constructor sets XDG_DATA_HOME to dir_/home, so this is the user's own applications
    // folder.
    return dir_.filePath("home/applications");
}

QString TestDesktop::systemApplications() const {
    return dir_.filePath("system/applications");
}

QString TestDesktop::path(const QString& name) const {
    return dir_.filePath(name);
}

void TestDesktop::write(const QString& path, const QByteArray& contents) {
    // section(u'/', 0, -2) drops the last path component, e.g. "a/b/c.desktop" gives "a/b", so the
    // parent folders exist before open; mkpath also succeeds when they already do.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    // Truncate makes a second write replace the whole file, which tests rely on when they rewrite
    // an entry; a failed open is silent and leaves the file absent or unchanged.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(contents);
    }
}

QString TestDesktop::program(const QString& name) const {
    const QString file = path("bin/" + name);
    // Only a missing file is created, so names the constructor fills itself, such as the
    // example-copier link, are returned as they are, and repeated calls reuse one stub.
    if (!QFile::exists(file)) {
        write(file, "#!/bin/sh\n");
        // Adds only the owner's execute bit to whatever permissions the new file was given.
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
    }
    return file;
}

TestDesktop::TestDesktop() {
    // The last argument 1 overwrites any value already set; encodeName gives the path in the local
    // 8-bit file-name encoding that setenv takes.
    setenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("home")).constData(), 1);
    setenv("XDG_DATA_DIRS", QFile::encodeName(dir_.filePath("system")).constData(), 1);
    // bin is put in front, so stubs here win over same-named programs later on PATH, e.g.
    // PATH=/usr/bin becomes <dir>/bin:/usr/bin.
    setenv("PATH", QFile::encodeName(path("bin") + ":" + qEnvironmentVariable("PATH")).constData(),
           1);

    // Copies, never links: a test that writes under system/ must not reach the machine's own
    // folders. The MIME database's compiled files are all GIO and Qt read; the icon theme is
    // built here with the few icons the tests look up, so no test depends on the installed ones.
    QDir().mkpath(path("system/mime"));
    const QDir mime(QStringLiteral("/usr/share/mime"));
    // Only regular files at the top of the folder are copied, not subfolders; QFile::copy does not
    // overwrite an existing target, and a failed copy is ignored.
    for (const QFileInfo& file : mime.entryInfoList(QDir::Files)) {
        QFile::copy(file.filePath(), path("system/mime/" + file.fileName()));
    }
    // The Directories key lists both folders that the loop below fills, which is needed for
    // lookups to search them.
    write(path("system/icons/Example/index.theme"),
          "[Icon Theme]\nName=Example\nDirectories=16x16/places,16x16/mimetypes\n\n"
          "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n\n"
          "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
    QImage themed(16, 16, QImage::Format_ARGB32);
    themed.fill(Qt::green);
    // Each name's first two sections give its folder, e.g. "16x16/places/folder" gives
    // "16x16/places", and the whole name plus ".png" gives the file.
    for (const char* icon : {"16x16/places/folder", "16x16/places/inode-directory",
                             "16x16/mimetypes/text-x-generic"}) {
        QDir().mkpath(
            path("system/icons/Example/" + QString::fromLatin1(icon).section(u'/', 0, 1)));
        themed.save(path("system/icons/Example/" + QString::fromLatin1(icon) + ".png"));
    }

    // Red, unlike the theme's green, so a test can tell from one pixel that the editor entry's
    // absolute Icon path was used.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QDir().mkpath(path("icons"));
    icon.save(path("icons/editor.png"));
    // Stubs for the bare Exec names written below, found through PATH; try-tool and the names
    // passed to exec() are created on the way.
    for (const char* name :
         {"sandboxed", "snapped", "kexample", "gexample", "viewer", "scoped", "mytool", "launched",
          "vendor-app-bin", "try-launcher", "later", "loose"}) {
        program(name);
    }

    // Every entry starts with the group header and Type=Application ahead of its own lines.
    const auto entry = [](const QByteArray& lines) {
        return "[Desktop Entry]\nType=Application\n" + lines;
    };
    // Exec with the stub's absolute path, creating the stub through program() if it is missing.
    const auto exec = [this](const QString& name) {
        return "Exec=" + QFile::encodeName(program(name)) + "\n";
    };
    const QString home = homeApplications();
    const QString system = systemApplications();
    // The same id is written to both home and system with different names, so tests can check that
    // the home entry wins and still read the system one by its path.
    write(home + "/org.example.Editor.desktop",
          entry("Name=Example Editor\nName[de]=Beispieleditor\n"
                "Name[de_CH]=Beispieleditor (Schweiz)\nName[fr]=Éditeur d'exemple\n"
                "StartupWMClass=ExampleEditor\nIcon=" +
                QFile::encodeName(path("icons/editor.png")) + "\n" + exec("editor")));
    write(system + "/org.example.Editor.desktop",
          entry("Name=Shadowed Editor\n" + exec("editor-old")));
    write(system + "/org.example.Sandboxed.desktop", entry("Name=Sandboxed\nExec=sandboxed\n"));
    write(system + "/example_snap.desktop", entry("Name=Snapped\nExec=snapped\n"));
    write(system + "/org.kde.example.desktop", entry("Name=KDE Example\nExec=kexample\n"));
    write(system + "/org.example.Gtk.desktop", entry("Name=GTK Example\nExec=gexample\n"));
    write(system + "/example-viewer.desktop", entry("Name=Example Viewer\nExec=viewer\n"));
    write(system + "/org.example.Scoped.desktop", entry("Name=Scoped\nExec=scoped\n"));
    write(system + "/my-tool.desktop", entry("Name=My Tool\nExec=mytool\n"));
    write(system + "/org.example.Launched.desktop", entry("Name=Launched\nExec=launched\n"));
    // These Exec lines begin with an interpreter or env followed by arguments and %U, unlike the
    // bare program names above.
    write(system + "/org.example.Script.desktop",
          entry("Name=Script\nExec=python3 /usr/share/example/script.py %U\n"));
    write(system + "/org.example.Tool.desktop",
          entry("Name=Tool\nIcon=folder\nExec=env GDK_BACKEND=x11 /usr/bin/example-tool %U\n"));
    // Placed in a subfolder; WorkspaceTest looks it up by the id vendor-app.
    write(system + "/vendor/app.desktop", entry("Name=Vendor App\nExec=vendor-app-bin\n"));
    // TryExec names a second stub, try-tool, separate from the Exec program.
    write(system + "/org.example.Try.desktop",
          entry("Name=Try\nExec=try-launcher\nTryExec=" + QFile::encodeName(program("try-tool")) +
                "\n"));
    // Clipboard owners: one whose program has an entry (a link to the owner helper), and a
    // launcher with an entry that runs a command without one as its child.
    QFile::link(
        qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/keepsnap-clipboard-owner",
        path("bin/example-copier"));
    write(system + "/org.example.Copier.desktop",
          entry("Name=Copier\nExec=" + QFile::encodeName(path("bin/example-copier")) + "\n"));
    // The script runs its arguments as a child and exits with that child's status.
    const QString launcher = path("bin/example-launcher");
    write(launcher, "#!/bin/sh\n\"$@\"\nstatus=$?\nexit $status\n");
    QFile::setPermissions(launcher, QFile::permissions(launcher) | QFile::ExeOwner);
    write(system + "/org.example.Launcher.desktop",
          entry("Name=Launcher\nExec=" + QFile::encodeName(launcher) + "\n"));
    // A terminal emulator without a window: it holds the master side of a pseudo-terminal, runs
    // its command on it, and stays.
    const QString terminal = path("bin/example-terminal");
    // start_new_session gives the command its own session, and closing the script's copy of the
    // slave end leaves the command as its only holder, while the master stays open during the
    // 600-second sleep.
    write(terminal,
          "#!/usr/bin/env python3\n"
          "import os, subprocess, sys, time\n"
          "master, slave = os.openpty()\n"
          "subprocess.Popen(sys.argv[1:], stdin=slave, stdout=slave, stderr=slave,\n"
          "                 start_new_session=True)\n"
          "os.close(slave)\n"
          "time.sleep(600)\n");
    QFile::setPermissions(terminal, QFile::permissions(terminal) | QFile::ExeOwner);
    write(system + "/org.example.Terminal.desktop",
          entry("Name=Terminal\nExec=" + QFile::encodeName(terminal) + "\n"));
    // The entry the tests' own windows declare when they play Keepsnap installed.
    write(system + "/org.example.Keepsnap.desktop",
          entry("Name=Keepsnap Under Test\n" + exec("keepsnap-under-test")));
    // Its StartupWMClass is the class one helper in WindowServerTest sets, so that window's owner
    // name comes from this entry's Name.
    write(system + "/keepsnap.helper.desktop",
          entry("Name=Keepsnap Helper Test\nStartupWMClass=KeepsnapHelperTest\n" +
                exec("helper-launch")));
}
