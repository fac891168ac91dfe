// An RTSP server on 127.0.0.1 serving one live test stream, for the RTSP
// source launcher of the test support:
//
//   lumoro_rtsp_source <port> <path> <launch description>
//
// The description is a GStreamer launch line in parentheses whose payloaders
// are named pay0, pay1, ... Every client shares the one stream. Exits with 1
// when the port cannot be bound.

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <port> <path> <launch description>\n", argv[0]);
        return 2;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GstRTSPServer* server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, argv[1]);
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, argv[3]);
    gst_rtsp_media_factory_set_shared(factory, TRUE);
    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server);
    gst_rtsp_mount_points_add_factory(mounts, argv[2], factory);
    g_object_unref(mounts);
    if (gst_rtsp_server_attach(server, nullptr) == 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", argv[1]);
        return 1;
    }
    std::printf("serving rtsp://127.0.0.1:%s%s\n", argv[1], argv[2]);
    std::fflush(stdout);
    g_main_loop_run(loop);
    return 0;
}
