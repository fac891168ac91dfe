/*
 * Runs a Qt file dialog as a save panel and reports one answer per run, OK or Cancel, through a
 * completion callback. show() builds and wires the dialog but does not display it;
 * beginSheetModalForWindow() then opens it and returns, while runModal() blocks in exec(). Both
 * routes end in finish(), reached through the dialog's finished signal, which records the chosen
 * path and drops the dialog. Key presses pass through an application-wide filter that offers them
 * to sendEvent() first. A non-null impl_->dialog is what marks a run as in progress.
 */
#include "platform/ui/SavePanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "Backend.h"
#include "FileDialogClosing.h"
#include "FileDialogFilter.h"
#include "Widgets.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace plat {

namespace {

// One handler shared by all panels in the process, created on first use. Returning a reference
// lets setShownHandler() assign to it.
std::function<void(SavePanel&)>& shownHandler() {
    static std::function<void(SavePanel&)> handler;
    return handler;
}

// Sees key presses meant for the dialog or any of its controls first.
class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* dialog, SavePanel* panel) : dialog_(dialog), panel_(panel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys go to the dialog's focused control first and then up to its
        // parents; only that first delivery counts.
        QWidget* first = dialog_ && dialog_->focusWidget() ? dialog_->focusWidget() : dialog_.data();
        // The filter sits on qApp, so it also sees other windows' keys and objects that are not
        // widgets; those pass through untouched.
        if (!widget || widget != first) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        Event e;
        e.type = event->type() == QEvent::KeyPress ? EventType::KeyDown : EventType::KeyUp;
        e.keyCode = toKeyCode(key->key(), key->modifiers());
        e.modifierFlags = toModifierFlags(key->modifiers());
        e.characters = key->text().toStdString();
        e.charactersIgnoringModifiers = e.characters;
        e.isARepeat = key->isAutoRepeat();
        // True swallows the key before the control gets it; false lets it carry on.
        return panel_->sendEvent(e);
    }

private:
    QPointer<QWidget> dialog_;
    SavePanel* panel_;
};


}  // namespace

struct SavePanel::Impl {
    // Becomes null by itself if Qt deletes the dialog, for example along with its parent widget.
    QPointer<QFileDialog> dialog;
    std::unique_ptr<KeyFilter> filter;
    bool answered = false;
};

SavePanel::SavePanel() : impl_(std::make_unique<Impl>()) {}

SavePanel::~SavePanel() {
    if (impl_->dialog) {
        completion_ = nullptr;  // nobody is left to tell
        // Cuts the link to finish() first, so closing the dialog during deletion cannot call into
        // a panel that is being destroyed.
        impl_->dialog->disconnect();
        delete impl_->dialog.data();
    }
    if (impl_->filter) qApp->removeEventFilter(impl_->filter.get());
}

// During a run this is the live text of the field; otherwise it is the last proposed name, which
// typing does not change.
std::string SavePanel::nameFieldStringValue() const {
    if (impl_->dialog) {
        if (auto* edit = impl_->dialog->findChild<QLineEdit*>("fileNameEdit")) return edit->text().toStdString();
    }
    return proposedName_;
}

void SavePanel::setNameFieldStringValue(const std::string& name) {
    proposedName_ = name;
    if (impl_->dialog) impl_->dialog->selectFile(QString::fromStdString(name));
}

bool SavePanel::isVisible() const { return impl_->dialog && impl_->dialog->isVisible(); }

void SavePanel::show(Window* parent) {
    if (!qt::ensureApplication()) return;
    // A run still open is answered with Cancel here, and its completion called, before the new
    // dialog exists.
    if (impl_->dialog) cancel();
    QWidget* parentWidget = parent ? static_cast<QWidget*>(parent->backend().widget) : nullptr;
    auto* dialog = new QFileDialog(parentWidget);
    // Qt's own widgets are required: the lookup of "fileNameEdit", the focus widget and the key
    // filter have nothing to work on in a native dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(QString::fromStdString(title_));
    if (!directory_.empty()) dialog->setDirectory(QString::fromStdString(directory_.string()));
    if (const QString filter = qt::fileDialogNameFilter(allowedFileTypes_); !filter.isEmpty()) {
        dialog->setNameFilter(filter);
        // The first type completes a name typed without an extension: with "txt" first, "notes" is
        // returned as "notes.txt".
        dialog->setDefaultSuffix(QString::fromStdString(allowedFileTypes_.front()));
    }
    if (!proposedName_.empty()) dialog->selectFile(QString::fromStdString(proposedName_));
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    impl_->dialog = dialog;
    impl_->answered = false;
    url_.clear();
    impl_->filter = std::make_unique<KeyFilter>(dialog, this);
    qApp->installEventFilter(impl_->filter.get());
    QObject::connect(dialog, &QDialog::finished, dialog, [this](int result) {
        finish(result == QDialog::Accepted ? Response::OK : Response::Cancel);
    });
    if (shownHandler()) {
        // A panel destroyed before this runs has deleted its dialog, so `shown` is null then.
        QPointer<QFileDialog> shown = dialog;
        dispatchMain([this, shown] {
            if (shown && shown == impl_->dialog && shownHandler()) shownHandler()(*this);
        });
    }
}

void SavePanel::finish(Response response) {
    // The first answer wins; a later call in the same run does nothing.
    if (impl_->answered) return;
    impl_->answered = true;
    QFileDialog* dialog = impl_->dialog;
    if (response == Response::OK && dialog) {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty()) url_ = files.front().toStdString();
        else response = Response::Cancel;
    }
    // Uninstalled but not destroyed, since this can run beneath the filter's own eventFilter()
    // call. The object lasts until the next show() or the destructor.
    if (impl_->filter) qApp->removeEventFilter(impl_->filter.get());
    if (dialog) qt::putAwayFileDialog(*dialog);
    impl_->dialog = nullptr;
    // Moved out before the call, with impl_->dialog already null, so the completion can start a
    // new run on this panel without its callback being overwritten or the old run cancelled again.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(response);
}

void SavePanel::beginSheetModalForWindow(Window& window, Completion completion) {
    show(&window);
    if (!impl_->dialog) {
        if (completion) completion(Response::Cancel);
        return;
    }
    // Stored after show(), because cancelling an earlier run in there would use up the new
    // completion.
    completion_ = std::move(completion);
    impl_->dialog->open();
}

SavePanel::Response SavePanel::runModal() {
    show(nullptr);
    if (!impl_->dialog) return Response::Cancel;
    Response answer = Response::Cancel;
    // Captures a local by reference; finish() clears completion_, so the reference does not
    // outlive this call.
    completion_ = [&answer](Response r) { answer = r; };
    QPointer<QFileDialog> dialog = impl_->dialog;
    dialog->exec();
    // exec() returns once finished has run.
    if (!impl_->answered) finish(Response::Cancel);
    return answer;
}

void SavePanel::ok() {
    // Through the base, as the dialog's own button does: the name is checked first.
    if (impl_->dialog) static_cast<QDialog*>(impl_->dialog.data())->accept();
}

// reject() emits finished synchronously, so finish() has run and impl_->dialog is null on return.
void SavePanel::cancel() {
    if (impl_->dialog) impl_->dialog->reject();
}

bool SavePanel::sendEvent(const Event&) { return false; }

// Delivers a press and release synchronously through QApplication, so they pass the key filter
// like real keys.
void SavePanel::sendKey(uint16_t keyCode, uint64_t modifierFlags) {
    QFileDialog* dialog = impl_->dialog;
    if (!dialog) return;
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    const int key = toQtKey(keyCode);
    const Qt::KeyboardModifiers mods = toQtModifiers(modifierFlags);
    // Letters, digits and the space bar type their character, as a keyboard does.
    QString text;
    const bool printable = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
                           key == Qt::Key_Space;
    if (printable && !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Qt's codes for these keys equal their character codes: Key_A is 'A', giving "a", or "A"
        // with Shift. With Control or Meta the text stays empty, as for a shortcut.
        text = QChar(key);
        text = (mods & Qt::ShiftModifier) ? text.toUpper() : text.toLower();
    }
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    if (!impl_->dialog) return;  // the key answered the panel
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    // Focus is looked up again because the press may have moved it.
    QApplication::sendEvent(impl_->dialog->focusWidget() ? impl_->dialog->focusWidget() : impl_->dialog.data(), &release);
}

void SavePanel::typeText(const std::string& utf8) {
    QFileDialog* dialog = impl_->dialog;
    if (!dialog) return;
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    // The whole string travels as the text of a single press with key code 0, and no release
    // follows.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdString(utf8));
    QApplication::sendEvent(target, &press);
}

void SavePanel::setShownHandler(std::function<void(SavePanel&)> handler) { shownHandler() = std::move(handler); }

}  // namespace plat
