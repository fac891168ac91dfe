#include "platform/ui/OpenPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include "Backend.h"
#include "FileDialogClosing.h"
#include "FileDialogFilter.h"
#include "Widgets.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

std::function<void(OpenPanel&)>& openShownHandler() {
    static std::function<void(OpenPanel&)> handler;
    return handler;
}


}  // namespace

struct OpenPanel::Impl {
    QPointer<QFileDialog> dialog;
    bool answered = true;
};

OpenPanel::OpenPanel() : impl_(std::make_unique<Impl>()) {}

OpenPanel::~OpenPanel() {
    if (impl_->dialog) {
        completion_ = nullptr;  // nobody is left to tell
        impl_->dialog->disconnect();
        delete impl_->dialog.data();
    }
}

bool OpenPanel::isVisible() const { return impl_->dialog && impl_->dialog->isVisible(); }

void OpenPanel::beginSheetModalForWindow(Window* window, Completion completion) {
    if (impl_->dialog) cancel();
    if (!qt::ensureApplication()) {
        if (completion) completion({});
        return;
    }
    QWidget* parentWidget = window ? static_cast<QWidget*>(window->backend().widget) : nullptr;
    auto* dialog = new QFileDialog(parentWidget);
    // Our own dialog: its name field takes a typed path and Return opens it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (folders_) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(multiple_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // Without a title of ours the dialog keeps its own ("Open").
    if (!title_.empty()) dialog->setWindowTitle(QString::fromStdString(title_));
    if (!directory_.empty()) dialog->setDirectory(QString::fromStdString(directory_.string()));
    if (const QString filter = qt::fileDialogNameFilter(allowedFileTypes_); !filter.isEmpty()) dialog->setNameFilter(filter);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    impl_->dialog = dialog;
    impl_->answered = false;
    completion_ = std::move(completion);
    QObject::connect(dialog, &QDialog::finished, dialog, [this](int result) {
        std::vector<std::filesystem::path> chosen;
        if (result == QDialog::Accepted && impl_->dialog)
            for (const QString& file : impl_->dialog->selectedFiles()) chosen.emplace_back(file.toStdString());
        finish(std::move(chosen));
    });
    dialog->open();
    LUM_LOG_INFO("open panel shown");
    if (openShownHandler()) {
        QPointer<QFileDialog> shown = dialog;
        dispatchMain([this, shown] {
            if (shown && shown == impl_->dialog && openShownHandler()) openShownHandler()(*this);
        });
    }
}

void OpenPanel::finish(std::vector<std::filesystem::path> chosen) {
    if (impl_->answered) return;
    impl_->answered = true;
    if (QFileDialog* dialog = impl_->dialog) {
        dialog->disconnect();
        qt::putAwayFileDialog(*dialog);
    }
    impl_->dialog = nullptr;
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(std::move(chosen));
}

void OpenPanel::choose(const std::vector<std::filesystem::path>& files) {
    if (!impl_->dialog) return;
    finish(files);
}

void OpenPanel::cancel() {
    if (impl_->dialog) finish({});
}

void OpenPanel::setShownHandler(std::function<void(OpenPanel&)> handler) { openShownHandler() = std::move(handler); }

}  // namespace plat
