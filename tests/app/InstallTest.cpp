#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// `cmake --install` puts the binary, its desktop entry and its icon where a desktop finds them.
// The build's install script is run as `cmake --install` runs it, except that its list of installed
// files goes to the test's own folder instead of the build folder.
TEST(Install, PutsTheBinaryItsDesktopEntryAndItsIconInPlace) {
    QTemporaryDir prefix;
    QTemporaryDir work;
    const QString build = QDir::cleanPath(qEnvironmentVariable("KEEPSNAP_TEST_BIN"));
    QFile original(build + "/cmake_install.cmake");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray script = original.readAll();
    const QByteArray manifest =
        "file(WRITE \"" + QFile::encodeName(build) + "/${CMAKE_INSTALL_MANIFEST}\"";
    ASSERT_TRUE(script.contains(manifest)) << "the script writes its manifest elsewhere";
    script.replace(manifest, "file(WRITE \"" + QFile::encodeName(work.path()) +
                                 "/${CMAKE_INSTALL_MANIFEST}\"");
    QFile copy(work.filePath("cmake_install.cmake"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(script) == script.size());
    copy.close();
    QProcess install;
    install.start("cmake", {"-DCMAKE_INSTALL_PREFIX=" + prefix.path(), "-P", copy.fileName()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QFileInfo binary(prefix.filePath("bin/keepsnap"));
    EXPECT_TRUE(binary.isFile() && binary.isExecutable());

    QSettings entry(prefix.filePath("share/applications/keepsnap.desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), "Keepsnap");
    EXPECT_EQ(entry.value("Exec").toString(), "keepsnap");
    EXPECT_EQ(entry.value("Icon").toString(), "keepsnap");

    QImageReader icon(prefix.filePath("share/icons/hicolor/scalable/apps/keepsnap.svg"));
    EXPECT_TRUE(icon.canRead()) << icon.errorString().toStdString();
    EXPECT_FALSE(icon.read().isNull());
}
