#pragma once
// The name filter of the file dialogs: "*.png *.jpg" for ("png", "jpg");
// empty (any file) for no extensions.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace plat::qt {

inline QString fileDialogNameFilter(const std::vector<std::string>& extensions) {
    if (extensions.empty()) return {};
    QStringList patterns;
    for (const auto& extension : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    return patterns.join(' ');
}

}  // namespace plat::qt
