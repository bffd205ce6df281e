#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// `cmake --install` puts the binary, its desktop entry and its icon where a desktop finds them.
TEST(Install, PutsTheBinaryItsDesktopEntryAndItsIconInPlace) {
    QTemporaryDir prefix;
    QProcess install;
    install.start("cmake", {"--install", qEnvironmentVariable("KEEPSNAP_TEST_BIN"), "--prefix",
                            prefix.path()});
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
