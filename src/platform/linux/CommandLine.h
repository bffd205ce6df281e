#pragma once

#include <QString>
#include <QStringList>

// The program a command line runs, past interpreters and wrappers (sh, env, python, java …) with
// their options and variable assignments: "python3 -u /usr/bin/tool --x" runs "/usr/bin/tool",
// "env LANG=C nice -n 5 gedit %U" runs "gedit". Empty when the line runs only a wrapper.
QString launchedProgram(const QStringList& arguments);
