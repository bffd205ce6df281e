/*
 * Finds the program a command line actually launches by skipping shells, interpreters and launch
 * utilities together with their arguments. launchedProgram walks the arguments and remembers the
 * last wrapper seen. After a wrapper, options, NAME=value assignments and numbers are skipped, and
 * the first other argument is the program. For a shell's -c, the command string is split at spaces
 * and searched the same way.
 */
#include "platform/linux/CommandLine.h"

#include "platform/Immortal.h"

#include <QSet>

#include <algorithm>

namespace {

bool isWrapper(const QString& argument) {
    static const Immortal<QSet<QString>> wrappers(QSet<QString>{
        u"sh"_qs,   u"bash"_qs,   u"dash"_qs,   u"zsh"_qs,    u"ksh"_qs,    u"mksh"_qs,
        u"csh"_qs,  u"tcsh"_qs,   u"fish"_qs,   u"env"_qs,    u"python"_qs, u"pypy"_qs,
        u"perl"_qs, u"ruby"_qs,   u"java"_qs,   u"node"_qs,   u"nodejs"_qs, u"gjs"_qs,
        u"lua"_qs,  u"luajit"_qs, u"mono"_qs,   u"dotnet"_qs, u"php"_qs,    u"tclsh"_qs,
        u"wish"_qs, u"nice"_qs,   u"ionice"_qs, u"nohup"_qs,  u"setsid"_qs, u"stdbuf"_qs,
    });
    // "python3.11", "perl5.36.0", "lua5.4" are their interpreters too.
    QStringView name = QStringView(argument).mid(argument.lastIndexOf(u'/') + 1);
    // Example: "/usr/bin/python3.11" is cut to "python3.11", then to "python" by chopping trailing
    // digits and dots.
    while (!name.isEmpty() &&
           ((name.back() >= u'0' && name.back() <= u'9') || name.back() == u'.')) {
        name.chop(1);
    }
    return wrappers->contains(name.toString());
}

// Plain comparisons rather than regular expressions: this runs for every copy's owner.
bool isShell(const QString& argument) {
    static const Immortal<QSet<QString>> shells(QSet<QString>{u"sh"_qs, u"bash"_qs, u"dash"_qs,
                                                              u"zsh"_qs, u"ksh"_qs, u"mksh"_qs,
                                                              u"tcsh"_qs, u"csh"_qs, u"fish"_qs});
    // Only the last path component is compared, and no version digits are chopped, so "bash5"
    // counts as a wrapper but not as a shell.
    return shells->contains(argument.section(u'/', -1));
}

bool isAssignment(const QString& argument) {
    const auto nameStart = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    const auto nameChar = [&](QChar c) { return nameStart(c) || (c >= u'0' && c <= u'9'); };
    const qsizetype equals = argument.indexOf(u'=');
    // A name must come before the '=': "=x" and "1A=x" are not assignments.
    return equals > 0 && nameStart(argument.front()) &&
           std::all_of(argument.begin() + 1, argument.begin() + equals, nameChar);
}

bool isNumber(const QString& argument) {
    bool number = false;
    // Only the success flag is used; it lets a numeric argument such as the priority in "nice -n
    // 10" be skipped.
    argument.toLongLong(&number);
    return number;
}

}  // namespace

QString launchedProgram(const QStringList& arguments) {
    QString wrapper;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty()) {
            continue;
        }
        // Only a -c that follows a shell opens a command string; that string is split at plain
        // spaces only.
        if (argument == u"-c" && isShell(wrapper)) {
            // sh -c "exec tool --x": the command string's first word.
            QStringList words = arguments.value(i + 1).split(u' ', Qt::SkipEmptyParts);
            // Example: sh -c "FOO=1 exec tool --x" leaves "tool --x", and the recursive call
            // returns "tool".
            while (!words.isEmpty() && (words.front() == u"exec" || isAssignment(words.front()))) {
                words.removeFirst();
            }
            return words.isEmpty() ? QString() : launchedProgram(words);
        }
        // Skipping starts only after a wrapper; before one, the first non-empty argument that is
        // not itself a wrapper is returned as it is.
        if (!wrapper.isEmpty() &&
            (argument.startsWith(u'-') || isAssignment(argument) || isNumber(argument))) {
            continue;
        }
        if (isWrapper(argument)) {
            wrapper = argument;
            continue;
        }
        // Example: "env FOO=1 nice -n 10 tool" skips env, FOO=1, nice, -n and 10, and returns
        // "tool".
        return argument;
    }
    // Empty when every argument was empty, a wrapper, or an argument skipped after one.
    return {};
}
