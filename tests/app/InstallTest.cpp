#include <gtest/gtest.h>

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace {

// Installs the build into `prefix`; the error output when it fails. The build's install script
// is run as `cmake --install` runs it, except that its list of installed files goes to a folder
// of the test's own instead of the build folder.
std::optional<std::string> install(const QString& prefix) {
    QTemporaryDir work;
    const QString build = QDir::cleanPath(qEnvironmentVariable("KEEPSNAP_TEST_BIN"));
    QFile original(build + "/cmake_install.cmake");
    if (!original.open(QIODevice::ReadOnly)) {
        return "cannot read " + original.fileName().toStdString();
    }
    QByteArray script = original.readAll();
    const QByteArray manifest =
        "file(WRITE \"" + QFile::encodeName(build) + "/${CMAKE_INSTALL_MANIFEST}\"";
    if (!script.contains(manifest)) {
        return "the script writes its manifest elsewhere";
    }
    script.replace(manifest, "file(WRITE \"" + QFile::encodeName(work.path()) +
                                 "/${CMAKE_INSTALL_MANIFEST}\"");
    QFile copy(work.filePath("cmake_install.cmake"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(script) != script.size()) {
        return "cannot write " + copy.fileName().toStdString();
    }
    copy.close();
    QProcess install;
    install.start("cmake", {"-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", copy.fileName()});
    if (!install.waitForFinished(60000) || install.exitCode() != 0) {
        return install.readAllStandardError().toStdString();
    }
    return std::nullopt;
}

}  // namespace

// `cmake --install` puts the binary, its desktop entry and its icon where a desktop finds them.
TEST(Install, PutsTheBinaryItsDesktopEntryAndItsIconInPlace) {
    QTemporaryDir prefix;
    const std::optional<std::string> failed = install(prefix.path());
    ASSERT_FALSE(failed) << *failed;

    const QFileInfo binary(prefix.filePath("bin/keepsnap"));
    EXPECT_TRUE(binary.isFile() && binary.isExecutable());

    QSettings entry(prefix.filePath("share/applications/keepsnap.desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), "Keepsnap");
    // By its path: a desktop drops an entry whose program is not on PATH.
    EXPECT_EQ(entry.value("Exec").toString(), binary.absoluteFilePath());
    EXPECT_EQ(entry.value("Icon").toString(), "keepsnap");

    QImageReader icon(prefix.filePath("share/icons/hicolor/scalable/apps/keepsnap.svg"));
    EXPECT_TRUE(icon.canRead()) << icon.errorString().toStdString();
    EXPECT_FALSE(icon.read().isNull());
}

TEST(Install, TheEntryNamesTheInstalledProgramWhateverItsPath) {
    QTemporaryDir parent;
    const struct {
        const char* folder;
        QString line;  // %P: the parent folder
    } cases[] = {
        {"plain_name-1.0", "Exec=%P/plain_name-1.0/bin/keepsnap"},
        {"with space", "Exec=\"%P/with space/bin/keepsnap\""},
        {"cost $5", "Exec=\"%P/cost \\\\$5/bin/keepsnap\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.folder);
        const QString prefix = parent.filePath(test.folder);
        const std::optional<std::string> failed = install(prefix);
        ASSERT_FALSE(failed) << *failed;
        const QString path = prefix + "/share/applications/keepsnap.desktop";
        QFile entry(path);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
        EXPECT_TRUE(lines.contains(QString(test.line).replace("%P", parent.path())))
            << lines.join(u'|').toStdString();
        // A desktop keeps the entry only when it finds its program: not on PATH, only by the
        // absolute path, unquoted as a desktop unquotes it.
        GDesktopAppInfo* const info =
            g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
        ASSERT_NE(info, nullptr);
        g_object_unref(info);
    }
}
