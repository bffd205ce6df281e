#pragma once

#include <QString>
#include <QTemporaryDir>

// The test applications' desktop entries, in one temporary folder for the whole test process:
// XDG_DATA_HOME and XDG_DATA_DIRS point into it before GIO first reads them (GIO keeps the folders
// it found at its first use). GIO lists only entries whose program exists, so the folder also
// holds the programs, first on PATH.
class TestDesktop {
public:
    static TestDesktop& instance();

    // XDG_DATA_HOME/applications and the one XDG_DATA_DIRS folder's applications.
    QString homeApplications() const;
    QString systemApplications() const;
    // A file in the temporary folder, outside the XDG folders.
    QString path(const QString& name) const;
    // An executable file of that name in the folder on PATH; "example-copier" is a link to the
    // clipboard owner helper and "example-launcher" runs its arguments as a child.
    QString program(const QString& name) const;

    static void write(const QString& path, const QByteArray& contents);

private:
    TestDesktop();

    QTemporaryDir dir_;
};
