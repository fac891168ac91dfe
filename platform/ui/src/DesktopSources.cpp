/*
 * Lists the screens and application windows of an X11 display and takes pictures of them over xcb.
 * The connection is opened at the first call that needs it and then kept, as is a failure to open
 * it. Windows come from the window manager's stacking list, or from the root's children without
 * one, and are filtered and described one by one. A capture is clipped to the screen, then read
 * through shared memory, with the socket as fallback. Connection, atom cache and memory segment
 * belong to the object and have no lock, so calls on one object must not overlap.
 */
#include "platform/ui/DesktopSources.h"

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "Backend.h"
#include "platform/core/Log.h"

namespace plat {

namespace {

// Replies of xcb are malloc'd; this frees them at the end of the scope.
template <class T>
struct Reply {
    T* value = nullptr;
    // Null is allowed: xcb returns it for a failed request and free ignores it. Test the object
    // with its bool operator before using the arrow.
    explicit Reply(T* v) : value(v) {}
    ~Reply() { std::free(value); }
    // A copy would free the same reply twice.
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

constexpr int kIconWanted = 40;

class X11DesktopSources : public DesktopSources {
public:
    // Empty: the display of $DISPLAY at the first use.
    explicit X11DesktopSources(std::string display = {}) : display_(std::move(display)) {}
    // The segment goes first because detaching it sends a request over the connection.
    ~X11DesktopSources() override {
        releaseSegment();
        if (connection_) xcb_disconnect(connection_);
    }

    bool available() override { return connect(); }

    std::vector<DesktopSource> screens() override {
        std::vector<DesktopSource> result;
        if (!connect()) return result;
        int number = 0;
        // The number is the root's position in the server's setup list; screenAt counts the same
        // way, so a stored source leads back to its root.
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it), ++number) {
            DesktopSource source;
            source.kind = DesktopSource::Kind::Screen;
            source.windowId = it.data->root;
            source.screen = number;
            // Each root has its own coordinate system, so every screen starts at 0, 0.
            source.bounds = Rect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
            result.push_back(source);
        }
        return result;
    }

    std::vector<DesktopSource> windows() override {
        std::vector<DesktopSource> result;
        if (!connect()) return result;
        int number = 0;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it), ++number) {
            std::vector<uint32_t> ids = clientList(it.data->root);
            // Both lists run bottom to top; the picker wants the front first.
            std::reverse(ids.begin(), ids.end());
            for (uint32_t id : ids) {
                // A window can vanish between listing and describing; it then gives no source and
                // is left out.
                if (auto source = describe(id, it.data->root, number)) result.push_back(std::move(*source));
            }
        }
        return result;
    }

    bool processRunning(int64_t pid) override {
        // Zero and negative values would address process groups instead of one process.
        if (pid <= 0) return false;
        // Signal 0 delivers nothing and only checks that the process exists. EPERM means it does
        // exist but belongs to someone else.
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    }

    bool activate(const DesktopSource& source) override {
        if (!connect() || source.kind != DesktopSource::Kind::Window) return false;
        const xcb_window_t root = rootOf(source.screen);
        // Raising a window is the window manager's work, and this property on the root shows that
        // one is present. Without it nobody would act on the message.
        if (!root || !atom("_NET_SUPPORTING_WM_CHECK") || windowProperty(root, atom("_NET_SUPPORTING_WM_CHECK")).empty())
            return false;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = source.windowId;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // from a pager-like tool: the user asked
        event.data.data32[1] = XCB_CURRENT_TIME;
        // The message goes to the root with the substructure masks, which is where the window
        // manager listens. True means the request was sent, not that the window has come to the
        // front.
        xcb_send_event(connection_, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // xcb buffers requests, and with no reply awaited here the message could otherwise sit in
        // the buffer.
        xcb_flush(connection_);
        return true;
    }

    // Nothing means that there is no connection or that no active window is published. Zero means
    // that no window is active or that the active one names no process. Only the first screen's
    // root is asked.
    std::optional<int64_t> activeProcess() override {
        if (!connect()) return std::nullopt;
        const xcb_window_t root = rootOf(0);
        const std::vector<uint32_t> active = root ? windowProperty(root, atom("_NET_ACTIVE_WINDOW")) : std::vector<uint32_t>{};
        if (active.empty()) return std::nullopt;
        if (active.front() == XCB_WINDOW_NONE) return 0;
        const std::string pid = property(active.front(), atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        uint32_t value = 0;
        if (pid.size() >= 4) std::memcpy(&value, pid.data(), 4);
        return int64_t(value);
    }

    bool stillShown(const DesktopSource& source) override {
        if (!connect()) return false;
        if (source.kind == DesktopSource::Kind::Screen) return screenAt(source.screen) != nullptr;
        // A window that has been destroyed yields a null reply and so counts as not shown, as does
        // one that is unmapped or has an unmapped ancestor.
        Reply attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, source.windowId), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::optional<DesktopPicture> capture(const DesktopSource& source) override {
        if (!connect()) return std::nullopt;
        const xcb_screen_t* screen = screenAt(source.screen);
        if (!screen) return std::nullopt;
        Rect area = source.bounds;
        if (source.kind == DesktopSource::Kind::Window) {
            // The window may have moved or been resized since it was listed, so its stored bounds
            // are not used.
            auto now = boundsOf(source.windowId, screen->root);
            if (!now) return std::nullopt;
            area = *now;
        }
        // The server refuses a grab that reaches outside the root, so the area is cut to the
        // screen first. A window at x -100 and 500 wide is taken from 0 to 400. One lying wholly
        // outside gives no picture.
        const Rect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        const double x0 = std::max(area.minX(), whole.minX()), y0 = std::max(area.minY(), whole.minY());
        const double x1 = std::min(area.maxX(), whole.maxX()), y1 = std::min(area.maxY(), whole.maxY());
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        const auto width = static_cast<uint16_t>(x1 - x0), height = static_cast<uint16_t>(y1 - y0);
        const auto left = static_cast<int16_t>(x0), top = static_cast<int16_t>(y0);
        // Both ways read from the root, so whatever covers the window is in the picture as well.
        if (auto shared = sharedMemoryGrab(screen->root, left, top, width, height)) return shared;
        return socketGrab(screen->root, left, top, width, height);
    }

private:
    // A failure is remembered: later calls return at once, the warning is logged once per object,
    // and a display that appears afterwards is not picked up.
    bool connect() {
        if (connection_) return true;
        if (triedAndFailed_) return false;
        std::string display = display_;
        if (display.empty()) {
            const char* set = std::getenv("DISPLAY");
            if (set) display = set;
        }
        if (display.empty()) {
            triedAndFailed_ = true;
            return false;
        }
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            // xcb_connect returns an object even on failure, and that object has to be released
            // too.
            xcb_disconnect(c);
            triedAndFailed_ = true;
            LUM_LOG_WARN("The desktop's windows cannot be listed: no connection to the display \"%s\"", display.c_str());
            return false;
        }
        connection_ = c;
        return true;
    }

    const xcb_screen_t* screenAt(int number) const {
        int n = 0;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it), ++n)
            if (n == number) return it.data;
        return nullptr;
    }

    xcb_window_t rootOf(int number) const {
        const xcb_screen_t* s = screenAt(number);
        return s ? s->root : 0;
    }

    // Interning costs a round trip, so results are cached, including a failed one. The zero
    // argument tells the server to create a name it does not know yet.
    xcb_atom_t atom(const std::string& name) {
        if (auto found = atoms_.find(name); found != atoms_.end()) return found->second;
        Reply reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        atoms_[name] = value;
        return value;
    }

    // A property's bytes (at most 4 MB), empty when unset.
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        if (name == XCB_ATOM_NONE) return {};
        // The length is counted in units of four bytes, so 1048576 units make the 4 MB limit. When
        // the property has another type than the one asked for, the server sends no data and the
        // result is empty.
        Reply reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1u << 20), nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE) return {};
        const int length = xcb_get_property_value_length(reply.value);
        const char* data = static_cast<const char*>(xcb_get_property_value(reply.value));
        return length > 0 ? std::string(data, size_t(length)) : std::string();
    }

    std::vector<uint32_t> windowProperty(xcb_window_t window, xcb_atom_t name) {
        const std::string bytes = property(window, name, XCB_ATOM_WINDOW);
        // Bytes that do not fill a whole id are dropped: 10 bytes give 2 ids.
        std::vector<uint32_t> ids(bytes.size() / 4);
        if (!ids.empty()) std::memcpy(ids.data(), bytes.data(), ids.size() * 4);
        return ids;
    }

    std::vector<uint32_t> clientList(xcb_window_t root) {
        std::vector<uint32_t> ids = windowProperty(root, atom("_NET_CLIENT_LIST_STACKING"));
        if (!ids.empty()) return ids;
        // Without a window manager's list the root's children stand in, in the same bottom to top
        // order. They can include menus and hidden windows, which describe filters out.
        Reply tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr));
        if (!tree) return ids;
        const xcb_window_t* children = xcb_query_tree_children(tree.value);
        // The ids are copied because the children live inside the reply, which is freed at the end
        // of this function.
        ids.assign(children, children + xcb_query_tree_children_length(tree.value));
        return ids;
    }

    std::optional<Rect> boundsOf(xcb_window_t window, xcb_window_t root) {
        Reply geometry(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        if (!geometry) return std::nullopt;
        // Geometry positions are relative to the parent, often a window manager's frame.
        // Translating the window's own 0, 0 gives the place on the root: a client at 4, 24 in a
        // borderless frame at 100, 100 comes out as 104, 124.
        Reply place(xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root, 0, 0),
                                                    nullptr));
        if (!place) return std::nullopt;
        return Rect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    }

    std::optional<DesktopSource> describe(xcb_window_t window, xcb_window_t root, int screen) {
        Reply attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
        // not offered as sources.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect)
            return std::nullopt;
        auto bounds = boundsOf(window, root);
        if (!bounds) return std::nullopt;
        DesktopSource source;
        source.kind = DesktopSource::Kind::Window;
        source.windowId = window;
        source.screen = screen;
        source.bounds = *bounds;
        // WM_CLASS holds two strings, instance and class, each ended by a NUL. For "term", NUL,
        // "Term", NUL the first NUL is at 4, the rest is "Term" with its NUL, and the resize cuts
        // that off.
        const std::string wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (const size_t split = wmClass.find('\0'); split != std::string::npos) {
            source.ownerName = wmClass.substr(split + 1);
            if (const size_t end = source.ownerName.find('\0'); end != std::string::npos) source.ownerName.resize(end);
        }
        source.title = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        // Older programs set only the legacy title property.
        if (source.title.empty()) source.title = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        if (source.ownerName.empty()) source.ownerName = source.title;
        const std::string pid = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        // Without a full value the source keeps its default process id.
        if (pid.size() >= 4) {
            uint32_t value = 0;
            std::memcpy(&value, pid.data(), 4);
            source.ownerPid = value;
        }
        source.icon = iconOf(window);
        return source;
    }

    // The icon whose side is closest to the row's 40 pixels, preferring larger ones.
    ImagePtr iconOf(xcb_window_t window) {
        // The property is a run of icons, each stored as width, height and then width times height
        // pixels.
        const std::string bytes = property(window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL);
        const size_t words = bytes.size() / 4;
        std::vector<uint32_t> data(words);
        if (words) std::memcpy(data.data(), bytes.data(), words * 4);
        // An index of words, one past the end, stands for no icon chosen yet.
        size_t best = words;
        uint32_t bestSide = 0;
        for (size_t at = 0; at + 2 <= words;) {
            const uint32_t w = data[at], h = data[at + 1];
            // An entry's size tells where the next one starts, so a bad size ends the walk. Icons
            // found before it remain usable.
            if (w == 0 || h == 0 || w > 1024 || h > 1024 || at + 2 + size_t(w) * h > words) break;
            const uint32_t side = std::max(w, h);
            // Below 40 a larger icon wins; from 40 up only a smaller one that is still at least 40
            // does. Sides 16, 32, 48, 128 end at 48, and so do 128, 48, 32.
            const bool better = best == words || (bestSide < kIconWanted ? side > bestSide
                                                                         : side >= kIconWanted && side < bestSide);
            if (better) {
                best = at;
                bestSide = side;
            }
            at += 2 + size_t(w) * h;
        }
        if (best == words) return nullptr;
        const int w = int(data[best]), h = int(data[best + 1]);
        QImage picture(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            std::memcpy(picture.scanLine(y), &data[best + 2 + size_t(y) * w], size_t(w) * 4);
        auto image = Image::make(Size{double(w), double(h)});
        // The words are read as straight alpha and converted to premultiplied for the stored
        // image.
        image->impl().image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return image;
    }

    // Copies rows of 32-bit pixels, making every pixel opaque: a depth-24
    // visual leaves the fourth byte undefined.
    static DesktopPicture opaqueCopy(const uint8_t* data, unsigned sourceStride, uint16_t width, uint16_t height) {
        DesktopPicture picture;
        picture.width = width;
        picture.height = height;
        picture.stride = unsigned(width) * 4;
        picture.pixels.resize(size_t(picture.stride) * height);
        for (size_t row = 0; row < height; ++row) {
            // The source stride may be wider than the picture's, so each side steps by its own.
            // Pixels are handled as 32-bit words: 0x00336699 becomes 0xFF336699.
            const auto* in = reinterpret_cast<const uint32_t*>(data + row * sourceStride);
            auto* out = reinterpret_cast<uint32_t*>(picture.pixels.data() + row * picture.stride);
            for (size_t x = 0; x < width; ++x) out[x] = in[x] | 0xFF000000u;
        }
        return picture;
    }

    std::optional<DesktopPicture> socketGrab(xcb_window_t root, int16_t x, int16_t y, uint16_t width,
                                             uint16_t height) {
        Reply image(xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, width, height, ~0u),
            nullptr));
        // Lower depths need not use four bytes a pixel, which the copy relies on.
        if (!image || image->depth < 24) return std::nullopt;
        const size_t length = static_cast<size_t>(xcb_get_image_data_length(image.value));
        if (length < size_t(width) * height * 4) return std::nullopt;
        // The row length is derived from the data: 8294400 bytes over 1080 rows make 7680, or 1920
        // pixels. The height cannot be zero, since capture turns down empty areas.
        return opaqueCopy(xcb_get_image_data(image.value), unsigned(length / height), width, height);
    }

    // MIT-SHM: the server writes the pixels into a segment both sides map,
    // so a full screen does not travel through the socket. None when the
    // server has no MIT-SHM (a remote display) or the grab fails.
    std::optional<DesktopPicture> sharedMemoryGrab(xcb_window_t root, int16_t x, int16_t y, uint16_t width,
                                                   uint16_t height) {
        const size_t needed = size_t(width) * height * 4;
        if (!ensureSegment(needed)) return std::nullopt;
        xcb_generic_error_t* error = nullptr;
        // A failed grab leaves shmRefused_ unset, so this picture goes through the socket while
        // the next capture tries shared memory again.
        Reply image(xcb_shm_get_image_reply(connection_,
                                            xcb_shm_get_image(connection_, root, x, y, width, height, ~0u,
                                                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
                                            &error));
        if (error) {
            std::free(error);
            return std::nullopt;
        }
        if (!image || image->depth < 24 || image->size < needed) return std::nullopt;
        // The pixels are copied out because the next grab overwrites the segment. Its rows are
        // taken as packed, at width times four bytes.
        return opaqueCopy(segmentMemory_, unsigned(width) * 4, width, height);
    }

    // Keeps one segment and replaces it only when it is too small: one made for 1920 by 1080 also
    // serves an 800 by 600 window. If setting one up fails, shared memory is given up for the life
    // of the object.
    bool ensureSegment(size_t bytes) {
        if (shmRefused_) return false;
        if (segment_ && segmentSize_ >= bytes) return true;
        releaseSegment();
        // A missing reply also covers a server that lacks the extension.
        Reply version(xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
        if (!version) {
            shmRefused_ = true;
            return false;
        }
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) {
            shmRefused_ = true;
            return false;
        }
        void* memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            // Without this the segment would outlive the process, as System V memory is not freed
            // on exit.
            shmctl(id, IPC_RMID, nullptr);
            shmRefused_ = true;
            return false;
        }
        const xcb_shm_seg_t segment = xcb_generate_id(connection_);
        // The check waits until the server has attached or refused, so the removal mark below
        // cannot overtake the attach.
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, uint32_t(id), 0));
        // Marked for removal at once: it goes when both sides have detached.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(memory);
            shmRefused_ = true;
            return false;
        }
        // These are set only after every step has succeeded, so releaseSegment never meets a
        // half-made segment.
        segment_ = segment;
        segmentMemory_ = static_cast<uint8_t*>(memory);
        segmentSize_ = bytes;
        return true;
    }

    void releaseSegment() {
        if (!segment_) return;
        // The server's side and ours are detached separately; the memory, already marked for
        // removal, goes with the last of them.
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
        shmdt(segmentMemory_);
        segment_ = 0;
        segmentMemory_ = nullptr;
        segmentSize_ = 0;
    }

    std::string display_;
    // The segment id, its address and its size are set and cleared together; id 0 means there is
    // none.
    xcb_shm_seg_t segment_ = 0;
    uint8_t* segmentMemory_ = nullptr;
    size_t segmentSize_ = 0;
    bool shmRefused_ = false;
    xcb_connection_t* connection_ = nullptr;
    bool triedAndFailed_ = false;
    std::map<std::string, xcb_atom_t> atoms_;
};

}  // namespace

std::shared_ptr<DesktopSources> DesktopSources::standard() {
    // Creating the shared object does not touch the display; the connection waits for the first
    // call that needs it.
    static std::shared_ptr<DesktopSources> shared = std::make_shared<X11DesktopSources>();
    return shared;
}

// Returns a separate object with its own connection at each call. An empty string falls back to
// $DISPLAY.
std::shared_ptr<DesktopSources> DesktopSources::forDisplay(std::string display) {
    return std::make_shared<X11DesktopSources>(std::move(display));
}

}  // namespace plat
