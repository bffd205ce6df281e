/*
 * Tests Defaults and its typed Key bindings against a settings file in a fresh temporary
 * directory. A key reads its registered default until it is set, and a set value lasts for a new
 * Defaults opened on the same path. Every binding on one store is told of a change made through
 * another. A held value is read and announced everywhere but never written, and an unreadable or
 * missing file yields the default. Opening a second Defaults on the same file plays the part of
 * the next launch or another process.
 */
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>

namespace {

// Every store in a test opens this one path, so a later Defaults on it reads what an earlier one
// wrote.
QString settingsFile(const QTemporaryDir& dir) {
    return dir.filePath("keepsnap.conf");
}

}  // namespace

TEST(Defaults, DefaultIsReadUntilTheUserSetsAValueAndTheValueLastsAcrossLaunches) {
    QTemporaryDir dir;
    {
        // This store is destroyed at the end of its scope, before the relaunched store reads the
        // file.
        Defaults store(settingsFile(dir));
        const Defaults::Key<bool> watching("watching", true, store);
        EXPECT_TRUE(watching.get());
        watching.set(false);
        EXPECT_FALSE(watching.get());
    }
    Defaults relaunched(settingsFile(dir));
    const Defaults::Key<bool> watching("watching", true, relaunched);
    EXPECT_FALSE(watching.get()) << "registering the default must not overwrite the user's value";
}

TEST(Defaults, EveryBindingIsToldOfAChangeMadeThroughAnother) {
    QTemporaryDir dir;
    Defaults store(settingsFile(dir));
    const Defaults::Key<bool> first("watching", true, store);
    const Defaults::Key<bool> second("watching", true, store);
    QObject context;
    QList<bool> seen;
    // Both bindings name the same key on the same store, so a set through first reaches the
    // observer registered on second, once per change.
    second.observe(&context, [&](bool value) { seen.append(value); });

    first.set(false);
    first.set(true);
    EXPECT_EQ(seen, (QList<bool>{false, true}));
}

// A held value is what every binding reads and is told of, but never reaches the file: a process
// that ends while it is held, however it ends, leaves the user's own value for the next launch.
TEST(Defaults, AHeldValueIsSeenEverywhereButNeverStored) {
    const struct {
        const char* name;
        std::optional<bool> stored;  // the user's value in the file before; none: the default
    } cases[] = {{"default", std::nullopt}, {"user's on", true}, {"user's off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults store(settingsFile(dir));
        const Defaults::Key<bool> watching("watching", true, store);
        if (c.stored) {
            watching.set(*c.stored);
        }
        // The value in effect before the hold: the user's stored value, or the default true when
        // none was stored.
        const bool before = c.stored.value_or(true);
        QObject context;
        QList<bool> seen;
        watching.observe(&context, [&](bool value) { seen.append(value); });
        // Reads the file directly, apart from Defaults, to show what actually reached disk.
        const QSettings file(settingsFile(dir), QSettings::IniFormat);
        const auto nextLaunchReads = [&] {
            Defaults relaunched(settingsFile(dir));
            return Defaults::Key<bool>("watching", true, relaunched).get();
        };
        const auto fileHolds = [&] {
            return file.contains("watching") ? std::optional(file.value("watching").toBool())
                                             : std::nullopt;
        };

        // Holding the opposite of the value in effect lets every check below tell the held value
        // from the stored one.
        watching.hold(!before);
        EXPECT_EQ(watching.get(), !before);
        EXPECT_EQ(Defaults::Key<bool>("watching", true, store).get(), !before);
        EXPECT_EQ(seen, QList<bool>{!before});
        EXPECT_EQ(nextLaunchReads(), before)
            << "another process, or the next launch, reads the user's value";
        // The file holds exactly what it held before the hold, including no entry at all when only
        // the default was in effect.
        EXPECT_EQ(fileHolds(), c.stored);

        watching.release();
        EXPECT_EQ(watching.get(), before);
        EXPECT_EQ(seen, (QList<bool>{!before, before}));
        watching.release();  // nothing held: nothing changes
        EXPECT_EQ(seen.size(), 2);

        // The user's own choice made while a value is held replaces it and is stored.
        watching.hold(!before);
        watching.set(!before);
        watching.release();
        EXPECT_EQ(watching.get(), !before);
        EXPECT_EQ(nextLaunchReads(), !before);
    }
}

TEST(Defaults, CorruptOrUnreadableFileGivesTheDefault) {
    QTemporaryDir dir;
    const QString path = settingsFile(dir);
    // Two files that cannot give a usable value: bytes that are no settings file, and a
    // well-formed entry in the variant form whose payload gives no usable bool. Either must read
    // as the default true.
    for (const QByteArray& contents :
         {QByteArray("\x00\xff\xfe[[[=\n\x01watching", 17),
          QByteArray("[General]\nwatching=@Variant(\\0\\0\\0\\xff)\n")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        Defaults store(path);
        EXPECT_TRUE(Defaults::Key<bool>("watching", true, store).get());
    }
    // A path under folders that do not exist: nothing can be read from it, so the default applies.
    Defaults missing(dir.filePath("no/such/folder/keepsnap.conf"));
    EXPECT_TRUE(Defaults::Key<bool>("watching", true, missing).get());
}
