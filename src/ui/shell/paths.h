// The shell's view of the program's folders, as QStrings. Both come from the
// core resolver, so core and shell always agree on where files are.
#pragma once

#include <QString>

namespace vesko {

struct Paths {
    // The user data folder (VESKO_USER_DIR when set).
    static QString user();
    // The resource folder (assets/), or a path inside it when `rel` is given.
    static QString res(const QString& rel = QString());
};

}  // namespace vesko
