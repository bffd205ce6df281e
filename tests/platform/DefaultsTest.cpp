#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QString settingsFile(const QTemporaryDir& dir) {
    return dir.filePath("keepsnap.conf");
}

}  // namespace

TEST(Defaults, DefaultIsReadUntilTheUserSetsAValueAndTheValueLastsAcrossLaunches) {
    QTemporaryDir dir;
    {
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
    second.observe(&context, [&](bool value) { seen.append(value); });

    first.set(false);
    first.set(true);
    EXPECT_EQ(seen, (QList<bool>{false, true}));
}

TEST(Defaults, CorruptOrUnreadableFileGivesTheDefault) {
    QTemporaryDir dir;
    const QString path = settingsFile(dir);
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
    Defaults missing(dir.filePath("no/such/folder/keepsnap.conf"));
    EXPECT_TRUE(Defaults::Key<bool>("watching", true, missing).get());
}
