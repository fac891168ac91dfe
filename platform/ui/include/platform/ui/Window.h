#pragma once
// A top-level window with a content view. Frames are in screen points with y up.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace plat {

class FieldEditor;
class Menu;
class MenuItem;

// How high a window stands among the application's windows. Above Normal
// the window is kept in front of the application's main window, which
// becomes its owner for the window manager: a click on the main window
// leaves it in front, and it goes where its owner goes (another desktop,
// minimised). Windows of other applications order with the main window, and
// a window manager's "above" windows (setStaysOnTop) stay over it.
namespace WindowLevel {
constexpr int Normal = 0;
constexpr int Floating = 3;
constexpr int PopUpMenu = 101;
}  // namespace WindowLevel

namespace WindowStyle {
constexpr unsigned Borderless = 0;
constexpr unsigned Titled = 1;
constexpr unsigned Closable = 2;
constexpr unsigned Miniaturizable = 4;
constexpr unsigned Resizable = 8;
}  // namespace WindowStyle

class Window : public Responder {
public:
    Window(Rect contentRect, unsigned styleMask = WindowStyle::Titled | WindowStyle::Closable | WindowStyle::Resizable);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    View* contentView() const { return contentView_.get(); }
    void setContentView(const ViewPtr& view);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);

    // The content rectangle on the screen (y up from the screen's bottom).
    Rect contentRect() const;
    void setContentSize(Size size);
    void setFrameOrigin(Point origin);
    // Places and sizes the content rectangle itself (the title bar stays above it).
    void setContentRect(const Rect& rect);

    void makeKeyAndOrderFront();
    void orderOut();
    // While shown, this window alone takes the user's input: every other
    // window of the application is blocked, without a nested event loop of
    // its own (the caller's flow goes on). Takes effect at the next showing.
    void setApplicationModal(bool modal);
    bool isApplicationModal() const;
    void close();
    bool isVisible() const;
    bool isKeyWindow() const;
    static Window* keyWindow();

    Responder* firstResponder() const { return firstResponder_; }
    bool makeFirstResponder(Responder* responder);
    // The text editor the window's fields share, made at the first ask with `create`.
    FieldEditor* fieldEditor(bool create);
    // Text committed by an input method: into the field being edited, if any.
    void insertText(const std::string& utf8);

    void invalidateCursorRectsForView(View* view);
    // Draws every view that asked for it, now.
    void displayIfNeeded();
    // The content view rendered with its subviews.
    ImagePtr snapshot(double scale = 1.0);
    // Called once, after the window's first frame has been painted.
    void setFirstFrameHandler(std::function<void()> handler);

    // Events the backend hands to the window.
    void sendEvent(const Event& event);

    struct Backend;
    Backend& backend() const { return *backend_; }

    // Backend use: the pointer moved to `inWindow` or left the window.
    void mouseMovedTo(Point inWindow, uint64_t modifiers);
    void mouseLeft();
    // A resize by the user. The backend begins one on the first resize the
    // window system reports and ends it once those stop for a moment.
    bool inLiveResize() const { return inLiveResize_; }
    void beginLiveResize();
    void endLiveResize();
    // How long the window system's resizes must pause to end a live resize.
    static constexpr int kLiveResizeSettleMs = 250;

    // Where the pointer was last seen over the window, in window coordinates.
    Point mouseLocationOutsideOfEventStream() const { return mouseLocation_; }

    // The user asked to close the window (its title bar's button or the
    // window manager). The handler answers whether it may close; without a
    // handler it closes. close() by code is not asked.
    void setCloseRequestHandler(std::function<bool()> handler);

    // Escape that nothing in the window took (the end of the responder
    // chain, a key or a field's "cancelOperation:") cancels the window: it
    // runs the cancel action, which does what the window's Cancel, Close or
    // Done does; without one, a window with a close button closes as that
    // button would (its close request handler asked), unless it was told not
    // to (`setClosesOnEscape(false)`: the main window, a call). Answers
    // whether Escape did anything.
    void setCancelAction(std::function<void()> action);
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    bool cancelOperation();
    void keyDown(const Event& e) override;
    bool doCommand(const std::string& selector) override;
    // Runs after the window moved or changed size, by the user or by code.
    void setFrameChangeHandler(std::function<void()> handler);
    // Runs after the first responder changed (to the new one, or none).
    void setFirstResponderHandler(std::function<void(Responder*)> handler) { firstResponderHandler_ = std::move(handler); }

    // A menu bar above the content, made of the menu's submenus (items
    // without a submenu are left out). Each item's key equivalent becomes a
    // shortcut of the window. `validator` answers whether an item is enabled
    // now: it is asked when a menu opens and again before a shortcut runs
    // its item. The content keeps its size; the window grows by the bar.
    using MenuValidator = std::function<bool(const MenuItem&)>;
    void setMainMenu(std::shared_ptr<Menu> menu, MenuValidator validator);
    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    // Height of the menu bar above the content (0 without one).
    double menuBarHeight() const;
    // Asks the validator about every item of the menu bar now.
    void validateMainMenu();
    // Opens the menu bar's first menu, its items then walked by the arrows
    // (the keyboard's road to the bar); false without a bar.
    bool openMainMenu();

    bool isMiniaturized() const;
    void miniaturize();

    // Keeps the window above the ordinary windows of every application (the
    // window manager's "above" state), as a prompt that must not be hidden.
    void setStaysOnTop(bool onTop);
    bool staysOnTop() const;

    // The window's level (WindowLevel); takes the main window of the moment
    // as the owner. Without a shown main window, or for the main window
    // itself, the window orders as a normal one. A shown window is shown
    // again with its new level.
    void setLevel(int level);
    int level() const { return level_; }
    // The window it is kept in front of (the main window when the level was set), else none.
    Window* owner() const;

    unsigned styleMask() const { return styleMask_; }
    // Limits of the content size; a zero maximum means no limit.
    Size minSize() const { return minSize_; }
    void setMinSize(Size size);
    Size maxSize() const { return maxSize_; }
    void setMaxSize(Size size);

private:
    friend class View;
    void viewWillBeRemoved(View* view);
    void updateTracking(View* view, Point inWindow, bool inside, uint64_t modifiers);

    ViewPtr contentView_;
    std::string title_;
    unsigned styleMask_;
    std::function<void(Responder*)> firstResponderHandler_;
    Responder* firstResponder_ = nullptr;
    std::shared_ptr<FieldEditor> fieldEditor_;
    Point mouseLocation_;
    Size minSize_;
    Size maxSize_;
    bool inLiveResize_ = false;
    int level_ = WindowLevel::Normal;
    std::function<void()> cancelAction_;
    bool closesOnEscape_ = true;
    std::shared_ptr<Menu> mainMenu_;
    std::unique_ptr<Backend> backend_;
};

}  // namespace plat
