#include "videoengine/LayoutControl.h"

#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/LayoutState.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kDocumentShareMode = 10;
constexpr int kDocumentShareLayout = 4;

}  // namespace

int pjmedia_vid_set_display_layout_mode(int mode)
{
    LayoutState& layout = LayoutState::shared();
    if (mode != 0 && !layout.isMeetingHost) return 0;
    layout.isDocShareMode = mode == kDocumentShareMode ? 1 : 0;
    const int applied = mode == kDocumentShareMode ? kDocumentShareLayout : mode;
    if (applied == layout.layoutStyle) return 0;
    vtrace(3, "pjmedia_vid_set_display_layout_mode, mode: %d", applied);
    layout.layoutStyle = applied;
    if (auto hook = layout.onLayoutApplied()) hook(applied);
    if (applied == 0) return 0;
    StreamGroup::shared().members()->forEach([](ConferenceStream& s) {
        s.fields().isDownstream = 0;
        s.sendSessionControl(kSessionControlKind, kLayoutStyleCommand, 0, 0, "");
    });
    return 0;
}

int pjmedia_vid_dev_port_get_stream_layout() { return LayoutState::shared().layoutStyle; }

}  // namespace lumoro::videoengine
