// A window with one kit text field, for typing tests on a real X display:
// prints "READY" once the field is being edited, "NOW <the field's text>"
// after every edit, so a test can tell which keys arrived, and, when Return
// is pressed in it, "TEXT <the field's text>" before it quits. With
// --compose TEXT it first hands TEXT to the window as an input method would.

#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVTextField.h"

namespace {

// The kit's field swallows Return; the probe wants it as the end of input.
class ProbeField : public lumoro::OVTextField {
public:
    using OVTextField::OVTextField;
    bool controlTextViewDoCommandBySelector(plat::FieldEditor&, const std::string& selector) override {
        if (selector == "insertNewline:") {
            std::printf("TEXT %s\n", stringValue().c_str());
            std::fflush(stdout);
            done = true;
            return true;
        }
        return false;
    }
    void textDidChange() override {
        OVTextField::textDidChange();
        std::printf("NOW %s\n", stringValue().c_str());
        std::fflush(stdout);
    }
    bool done = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string compose;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--compose") == 0) compose = argv[i + 1];

    plat::Application app(argc, argv);
    plat::Window window(plat::Rect(100, 100, 320, 80));
    window.setTitle("TypingProbe");
    auto field = std::make_shared<ProbeField>(plat::Rect(10, 28, 300, 24));
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(field.get());
    app.runFor(0.2);
    if (!compose.empty()) {
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromStdString(compose));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "TypingProbe") QApplication::sendEvent(top, &composed);
    }
    std::printf("READY\n");
    std::fflush(stdout);
    app.runUntil([&] { return field->done; }, 20);
    return field->done ? 0 : 1;
}
