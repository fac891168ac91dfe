#include "platform/ui/OpenPanel.h"

#include <QFileDialog>
#include <QStringList>

#include "Backend.h"
#include "Widgets.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace plat {

void OpenPanel::choose(Window* parent, const std::vector<std::string>& types, Chosen chosen) {
    if (!qt::ensureApplication()) {
        LUM_LOG_WARN("open panel: no display");
        return;
    }
    QWidget* parentWidget = parent ? static_cast<QWidget*>(parent->backend().widget) : nullptr;
    auto* dialog = new QFileDialog(parentWidget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setWindowTitle(QStringLiteral("Open"));
    if (!types.empty()) {
        QStringList patterns;
        for (const auto& type : types) patterns << QStringLiteral("*.") + QString::fromStdString(type);
        dialog->setNameFilter(patterns.join(' '));
    }
    dialog->setWindowModality(parentWidget ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
        if (result != QDialog::Accepted || !chosen) return;
        std::vector<std::filesystem::path> paths;
        for (const QString& file : dialog->selectedFiles()) paths.emplace_back(file.toStdString());
        if (!paths.empty()) chosen(std::move(paths));
    });
    dialog->open();
}

}  // namespace plat
