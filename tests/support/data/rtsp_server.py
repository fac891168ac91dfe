#!/usr/bin/env python3
# A loopback RTSP server for the tests: GStreamer's RTSP server library
# serving one live H.264 test pattern per mount point.
#   rtsp_server.py PORT /path=WIDTHxHEIGHT@FPS [/other=...]
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402


def pipeline(width, height, fps):
    return (
        "( videotestsrc is-live=true pattern=ball ! "
        f"video/x-raw,width={width},height={height},framerate={fps}/1 ! "
        f"x264enc tune=zerolatency speed-preset=ultrafast key-int-max={fps} bframes=0 threads=1 ! "
        "video/x-h264,profile=constrained-baseline ! "
        "rtph264pay name=pay0 pt=96 config-interval=-1 )"
    )


def main():
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(sys.argv[1])
    mounts = server.get_mount_points()
    for spec in sys.argv[2:]:
        path, shape = spec.split("=", 1)
        size, fps = shape.split("@", 1)
        width, height = size.split("x", 1)
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch(pipeline(int(width), int(height), int(fps)))
        factory.set_shared(True)
        mounts.add_factory(path, factory)
    if server.attach(None) == 0:
        print("cannot listen on port", sys.argv[1], flush=True)
        return 1
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("serving", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
