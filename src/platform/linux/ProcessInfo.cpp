/*
 * Reads one process's facts from files under procRoot/PID through ProcFile, each with its own
 * bound; a failed read becomes an empty array, which each parser turns into nothing or an empty
 * list. The stat getters each reread stat and parse what follows its last ')', while the
 * environment alone is cached after its first read.
 */
#include "platform/linux/ProcessInfo.h"

#include "platform/linux/ProcFile.h"

#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// What is read of each file, far above what a real process shows there: a command line or an
// environment past its bound is kept to its beginning, which is where what is matched lies.
constexpr qsizetype commandLineBound = qsizetype(64) << 10;
constexpr qsizetype environmentBound = qsizetype(256) << 10;
constexpr qsizetype statBound = 4096;
constexpr qsizetype statusBound = qsizetype(16) << 10;
constexpr qsizetype cgroupBound = qsizetype(16) << 10;
constexpr qsizetype fdinfoBound = 4096;
// A real .flatpak-info is a few hundred bytes; a larger one is not Flatpak's.
constexpr qsizetype flatpakInfoBound = qsizetype(64) << 10;
// The descriptors looked at: a command's terminal is on its first ones, a terminal's masters
// among its first few hundred.
constexpr qsizetype commandDescriptors = 64;
constexpr qsizetype terminalDescriptors = 256;

// Folds an unreadable file into an empty array, which every parser below treats as having no data.
QByteArray readFile(const QString& path, qsizetype bound) {
    return ProcFile::read(path, bound).value_or(QByteArray());
}

// Gives one hex digit's value, or -1. A character below 'a' goes negative and a letter past 'f'
// reaches 16, and the range check rejects both.
int hexValue(QChar c) {
    const int digit = c.isDigit() ? c.unicode() - '0' : c.toLower().unicode() - 'a' + 10;
    return (digit >= 0 && digit < 16) ? digit : -1;
}

}  // namespace

ProcessInfo::ProcessInfo(QString procRoot, qint64 pid)
    : procRoot_(std::move(procRoot)), pid_(pid) {}

QString ProcessInfo::path(const QString& name) const {
    return procRoot_ + u'/' + QString::number(pid_) + u'/' + name;
}

bool ProcessInfo::exists() const {
    // A pid of 0 or less is refused without looking anything up.
    return pid_ > 0 && QFileInfo(path({})).isDir();
}

std::optional<QString> ProcessInfo::executable() const {
    QString target = ProcFile::linkTarget(path(QStringLiteral("exe"))).value_or(QString());
    if (target.isEmpty()) {
        return std::nullopt;
    }
    // The kernel appends this mark to exe's target when the running file has been removed;
    // stripping it leaves the path the process was started from.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) {
        target.chop(deleted.size());
    }
    return target;
}

QStringList ProcessInfo::commandLine() const {
    QByteArray bytes = readFile(path(QStringLiteral("cmdline")), commandLineBound);
    // Arguments end in NUL, so the final one is dropped to avoid an empty last argument. An empty
    // file gives an empty list, while empty arguments in the middle are kept.
    if (bytes.endsWith('\0')) {
        bytes.chop(1);
    }
    QStringList arguments;
    if (bytes.isEmpty()) {
        return arguments;
    }
    for (const QByteArray& argument : bytes.split('\0')) {
        arguments.append(QString::fromLocal8Bit(argument));
    }
    return arguments;
}

std::optional<QString> ProcessInfo::environment(const QByteArray& name) const {
    // The first call caches whatever was read, an empty array included, so later names never
    // reread the file.
    if (!environ_) {
        environ_ = readFile(path(QStringLiteral("environ")), environmentBound);
    }
    // The '=' keeps a name from matching a longer one that begins with it, and the first matching
    // entry wins.
    const QByteArray prefix = name + '=';
    for (const QByteArray& entry : environ_->split('\0')) {
        if (entry.startsWith(prefix)) {
            return QString::fromLocal8Bit(entry.mid(prefix.size()));
        }
    }
    return std::nullopt;
}

QStringList ProcessInfo::cgroupUnits() const {
    // "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Foo-12.scope"
    QStringList units;
    for (const QByteArray& line :
         readFile(path(QStringLiteral("cgroup")), cgroupBound).split('\n')) {
        const QString cgroupPath = QString::fromUtf8(line).section(u':', 2);
        QStringList components = cgroupPath.split(u'/', Qt::SkipEmptyParts);
        std::reverse(components.begin(), components.end());
        for (const QString& component : components) {
            if (component.endsWith(u".scope") || component.endsWith(u".service")) {
                units.append(component);
            }
        }
    }
    return units;
}

std::optional<QString> ProcessInfo::flatpakApplication() const {
    // In the process's own root, which it may have made itself: read like any file of it.
    const std::optional<QByteArray> bytes = ProcFile::read(
        path(QStringLiteral("root/.flatpak-info")), flatpakInfoBound, ProcFile::Excess::unknown);
    // Gives nothing for a file that is missing or not regular, or, because of Excess::unknown, one
    // past its bound; an oversized file is never parsed cut short.
    if (!bytes) {
        return std::nullopt;
    }
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> info(g_key_file_new(),
                                                                     &g_key_file_free);
    if (!g_key_file_load_from_data(info.get(), bytes->constData(), gsize(bytes->size()),
                                   G_KEY_FILE_NONE, nullptr)) {
        return std::nullopt;
    }
    // With no GError passed, a missing group or key just gives null; the string is copied, then
    // freed with g_free.
    gchar* const name = g_key_file_get_string(info.get(), "Application", "name", nullptr);
    if (name == nullptr) {
        return std::nullopt;
    }
    const QString result = QString::fromUtf8(name);
    g_free(name);
    return result;
}

QList<qint64> ProcessInfo::pseudoTerminals() const {
    QList<qint64> terminals;
    const QString folder = path(QStringLiteral("fd"));
    for (const qint64 fd : ProcFile::numericEntries(folder, commandDescriptors)) {
        const QString target =
            ProcFile::linkTarget(folder + u'/' + QString::number(fd)).value_or(QString());
        bool numeric = false;
        // "/dev/pts/" is 9 characters, so "/dev/pts/3" gives 3, while "/dev/pts/ptmx" fails to
        // parse and is skipped. Several descriptors on one terminal are kept once.
        const qint64 number =
            target.startsWith(u"/dev/pts/") ? target.mid(9).toLongLong(&numeric) : -1;
        if (numeric && number >= 0 && !terminals.contains(number)) {
            terminals.append(number);
        }
    }
    return terminals;
}

QList<qint64> ProcessInfo::pseudoTerminalMasters() const {
    QList<qint64> indexes;
    const QString folder = path(QStringLiteral("fd"));
    for (const qint64 fd : ProcFile::numericEntries(folder, terminalDescriptors)) {
        const std::optional<QString> target =
            ProcFile::linkTarget(folder + u'/' + QString::number(fd));
        // An unreadable link gives nullopt, which compares unequal to both names and is skipped.
        if (target != u"/dev/ptmx" && target != u"/dev/pts/ptmx") {
            continue;
        }
        // "tty-index:\t3", one line among the descriptor's others.
        const QByteArray info =
            readFile(path(QStringLiteral("fdinfo/") + QString::number(fd)), fdinfoBound);
        for (const QByteArray& line : info.split('\n')) {
            if (line.startsWith("tty-index:")) {
                bool valid = false;
                // "tty-index:" is 10 characters, and the rest, trimmed of its tab, is the index.
                const qint64 index = line.mid(10).trimmed().toLongLong(&valid);
                if (valid && index >= 0) {
                    indexes.append(index);
                }
            }
        }
    }
    return indexes;
}

QList<QByteArray> ProcessInfo::statFields() const {
    // "1234 (a name) S 1000 …": the name may hold spaces and parentheses, so it ends at the last
    // ')'.
    const QByteArray stat = readFile(path(QStringLiteral("stat")), statBound);
    // Example: "1234 (a) b) S 1000 1234 1234" ends the name at the second ')', giving the fields
    // S, 1000, 1234, 1234: state, parent, process group and session.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) {
        return {};
    }
    return stat.mid(end + 1).simplified().split(' ');
}

bool ProcessInfo::hasEnded() const {
    // An empty or unparsable stat gives an empty first field, so the process reads as not ended.
    return statFields().value(0) == "Z";
}

std::optional<qint64> ProcessInfo::parentPid() const {
    const QList<QByteArray> fields = statFields();
    bool valid = false;
    // With fewer than two fields, valid stays false and nothing is returned; sessionId works the
    // same way with field 3.
    const qint64 parent = fields.size() > 1 ? fields[1].toLongLong(&valid) : 0;
    return valid ? std::optional<qint64>(parent) : std::nullopt;
}

std::optional<qint64> ProcessInfo::sessionId() const {
    const QList<QByteArray> fields = statFields();
    bool valid = false;
    const qint64 session = fields.size() > 3 ? fields[3].toLongLong(&valid) : 0;
    return valid ? std::optional<qint64>(session) : std::nullopt;
}

std::optional<QString> ProcessInfo::name() const {
    const QByteArray stat = readFile(path(QStringLiteral("stat")), statBound);
    // The first '(' and the last ')' bound the name, so parentheses inside it are kept.
    const qsizetype start = stat.indexOf('(');
    const qsizetype end = stat.lastIndexOf(')');
    if (start < 0 || end < start) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(stat.mid(start + 1, end - start - 1));
}

std::optional<uint> ProcessInfo::userId() const {
    for (const QByteArray& line :
         readFile(path(QStringLiteral("status")), statusBound).split('\n')) {
        if (line.startsWith("Uid:")) {
            bool valid = false;
            // The Uid line lists the real, effective, saved and filesystem ids; the first is the
            // real one.
            const uint uid = line.mid(4).simplified().split(' ').value(0).toUInt(&valid);
            return valid ? std::optional<uint>(uid) : std::nullopt;
        }
    }
    return std::nullopt;
}

QString unescapeUnitName(const QString& name) {
    QByteArray bytes;
    const QByteArray utf8 = name.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Needs four bytes from i: a backslash, 'x' and two hex digits. A backslash near the end,
        // or one followed by a non-hex digit, is copied as it stands.
        if (utf8[i] == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x') {
            const int high = hexValue(QChar::fromLatin1(utf8[i + 2]));
            const int low = hexValue(QChar::fromLatin1(utf8[i + 3]));
            if (high >= 0 && low >= 0) {
                // Example: "\x2d" gives 2*16+13 = 45, which is '-'. Collecting bytes first lets
                // several escaped UTF-8 bytes join into one character.
                bytes.append(static_cast<char>(high * 16 + low));
                i += 3;
                continue;
            }
        }
        bytes.append(utf8[i]);
    }
    return QString::fromUtf8(bytes);
}
