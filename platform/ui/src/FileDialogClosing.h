#pragma once
// Putting an answered file dialog away. The name field's completer fills its
// list when the folder's listing arrives, which may be after the answer: a
// list shown then would float over the window below and eat its next click.
// The completers are let go of first, then the dialog hides and goes.

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>

namespace plat::qt {

inline void putAwayFileDialog(QFileDialog& dialog) {
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup()) completer->popup()->hide();
        completer->setWidget(nullptr);
    }
    dialog.hide();
    dialog.deleteLater();
}

}  // namespace plat::qt
