/*
 * Answers the primary screen's device pixel ratio, or 1.0 when there is no GUI application object
 * or no screen.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat {

double mainScreenBackingScaleFactor() {
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                   : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace plat
