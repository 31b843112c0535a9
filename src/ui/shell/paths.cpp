/*
 * Converts the core resolver's folders to QString; QDir joins rel to the resource root and returns
 * an absolute rel unchanged.
 */
#include "ui/shell/paths.h"

#include <QDir>

#include "core/paths.h"

namespace vesko {

QString Paths::user() {
    return QString::fromStdString(user_dir().string());
}

QString Paths::res(const QString& rel) {
    const QString root = QString::fromStdString(res_dir().string());
    return rel.isEmpty() ? root : QDir(root).filePath(rel);
}

}  // namespace vesko
