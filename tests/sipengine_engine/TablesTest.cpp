// The engine's fixed tables and rules that need no SIP peer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/DigitPattern.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/FaceRecognition.h"

using namespace lumoro;

TEST(BufferRing, EmptyRingHandsOutNothing) {
    gqueue ring;
    EXPECT_EQ(genqueue(&ring), nullptr);
    EXPECT_EQ(gdequeue(&ring), nullptr);
    EXPECT_EQ(gqueue_has_data(&ring), 0);
}

TEST(BufferRing, FullLapLosesEverythingAndOneMoreMakesOneAvailable) {
    BufferPool pool;
    gqueue ring;
    init_aud_encoded_buf_queue(&ring, 20, &pool);
    void* first = nullptr;
    for (int i = 0; i < 20; ++i) {
        void* b = genqueue(&ring);
        ASSERT_NE(b, nullptr);
        if (i == 0) first = b;
    }
    EXPECT_EQ(gqueue_has_data(&ring), 0);
    EXPECT_EQ(gdequeue(&ring), nullptr);
    void* twentyFirst = genqueue(&ring);
    EXPECT_EQ(twentyFirst, first);  // the ring has come round
    EXPECT_EQ(gqueue_has_data(&ring), 1);
    EXPECT_EQ(get_queue_count(&ring), 1);
    EXPECT_EQ(gdequeue(&ring), twentyFirst);
    EXPECT_EQ(gdequeue(&ring), nullptr);
}

TEST(BufferRing, CountAcrossTheWrapAndReset) {
    BufferPool pool;
    gqueue ring;
    init_data_buf_queue(&ring, 5, 64, &pool);
    for (int i = 0; i < 4; ++i) genqueue(&ring);
    for (int i = 0; i < 3; ++i) ASSERT_NE(gdequeue(&ring), nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* frame = static_cast<FrameBuffer*>(genqueue(&ring));
        ASSERT_EQ(frame->capacity, 64);
        frame->length = 10;
    }
    // write index 2, read index 3: pending = 2 - 3 + 5
    EXPECT_EQ(get_queue_count(&ring), 4);
    EXPECT_EQ(gresetqueue(&ring), 2);
    EXPECT_EQ(gqueue_has_data(&ring), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<FrameBuffer*>(ring.buffers[i])->length, 0);
}

namespace {

std::string readAll(FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    return text;
}

// The numbers of the lines of `text` that match `format` (one %d), in the order printed.
std::vector<int> linesNumbered(const std::string& text, const char* format) {
    std::vector<int> numbers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int number = 0;
        char rest = 0;
        const std::string withEnd = std::string(format) + "%c";
        if (std::sscanf(line.c_str(), withEnd.c_str(), &number, &rest) == 1) numbers.push_back(number);
    }
    return numbers;
}

std::vector<int> countTo(int count) {
    std::vector<int> numbers(size_t(count), 0);
    for (int i = 0; i < count; ++i) numbers[size_t(i)] = i;
    return numbers;
}

// The ids of this process's threads of that name.
std::set<pid_t> threadsNamed(const std::string& name) {
    std::set<pid_t> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        if (std::getline(comm, taskName) && taskName == name) ids.insert(pid_t(std::stoi(task.path().filename().string())));
    }
    return ids;
}

long voluntarySwitches(pid_t thread) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
}

}  // namespace

TEST(DebugLog, LengthLimitsDirectThenThroughTheWriter) {
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    if (log_writter_thread_running()) stopLogWritterThread();  // an earlier set-up started it
    setTraceOutput(out);
    // Before the writer runs: printed at once, whole, even past the stack buffer.
    printfTrace("%s|\n", std::string(5000, 'a').c_str());
    std::string text = readAll(out);
    EXPECT_EQ(text, "pjsiplib: " + std::string(5000, 'a') + "|\n");

    BufferPool pool;
    const std::set<pid_t> threadsBefore = threadsNamed("keepalivethread");
    startLogWritterThread(&pool);
    ASSERT_EQ(log_writter_thread_running(), 1);
    startLogWritterThread(&pool);  // refused, not a second writer
    std::freopen(nullptr, "w+", out);
    const std::string exact(3899, 'b');
    printfTrace("%s", exact.c_str());
    printTrace("\n");
    printfTrace("%s", std::string(4500, 'c').c_str());
    printTrace("\n");
    ASSERT_TRUE(drainTrace(3));
    text = readAll(out);
    EXPECT_NE(text.find("pjsiplib: " + exact + "pjsiplib: \n"), std::string::npos);
    // Through the writer a line keeps at most 3,999 bytes.
    EXPECT_NE(text.find("pjsiplib: " + std::string(3999, 'c') + "pjsiplib: \n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(4000, 'c')), std::string::npos);
    EXPECT_NE(text.find("startLogWritterThread, logThread already running"), std::string::npos);

    // A burst far longer than the ring loses no line: a full ring once looked
    // empty after one more line and dropped all it held.
    std::freopen(nullptr, "w+", out);
    constexpr int kBurst = 20 * kLogBufferCount;
    for (int i = 0; i < kBurst; ++i) printfTrace("burst %d\n", i);
    ASSERT_TRUE(drainTrace(10));
    text = readAll(out);
    for (int i = 0; i < kBurst; ++i) {
        EXPECT_NE(text.find("burst " + std::to_string(i) + "\n"), std::string::npos) << "line " << i << " lost";
    }
    EXPECT_EQ(linesNumbered(text, "pjsiplib: burst %d"), std::vector<int>(countTo(kBurst)));

    // Threads printing at once while the writer runs lose no line either: a
    // slot once became visible to the writer before its line was copied in.
    std::freopen(nullptr, "w+", out);
    constexpr int kThreads = 6, kEach = 3000;
    std::vector<std::thread> printers;
    for (int t = 0; t < kThreads; ++t)
        printers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) printfTrace("thread %d line %d\n", t, i);
        });
    for (auto& printer : printers) printer.join();
    ASSERT_TRUE(drainTrace(10));
    text = readAll(out);
    int lost = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i)
            if (text.find("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n") == std::string::npos) ++lost;
    EXPECT_EQ(lost, 0) << "of " << kThreads * kEach << " lines";
    // Each line once, each thread's in the order it printed them, each with its prefix.
    for (int t = 0; t < kThreads; ++t) {
        const std::string format = "pjsiplib: thread " + std::to_string(t) + " line %d";
        EXPECT_EQ(linesNumbered(text, format.c_str()), countTo(kEach)) << "thread " << t;
    }

    // With nothing to print the writer sleeps: it once looked at the ring
    // every 20 ms, about a dozen wake-ups in this window.
    pid_t writer = 0;  // named by itself, long since
    for (pid_t id : threadsNamed("keepalivethread"))
        if (!threadsBefore.count(id)) writer = id;
    ASSERT_GT(writer, 0);
    const long before = voluntarySwitches(writer);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the window watched, not a wait for an event
    EXPECT_LE(voluntarySwitches(writer) - before, 1);

    // What the ring holds at a stop is printed before the writer ends.
    std::freopen(nullptr, "w+", out);
    for (int i = 0; i < kLogBufferCount - 2; ++i) printfTrace("last %d\n", i);
    stopLogWritterThread();
    text = readAll(out);
    EXPECT_EQ(linesNumbered(text, "pjsiplib: last %d"), countTo(kLogBufferCount - 2));
    printfTrace("after the stop\n");  // printed at once
    EXPECT_NE(readAll(out).find("pjsiplib: after the stop\n"), std::string::npos);
    setTraceOutput(nullptr);
    std::fclose(out);
}

TEST(EventChannel, DroppedWithoutCallbackAndNeverNullTexts) {
    static std::vector<std::string> seen;
    seen.clear();
    set_notify_callback(nullptr);
    post_ui_message("onCallState", "confirmed");
    set_notify_callback([](const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                           const char* p5, const char* p6, const char* p7, const char* p8) {
        for (const char* p : {p1, p2, p3, p4, p5, p6, p7, p8}) ASSERT_NE(p, nullptr);
        seen.push_back(std::string(name) + "|" + p1 + "|" + p8);
    });
    post_ui_message("localnotify", "incomingcall", nullptr, nullptr);
    set_notify_callback(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "localnotify|incomingcall|");
    char stamp[32] = "rec_";
    timeStamp(stamp);
    EXPECT_EQ(std::string(stamp).size(), 4u + 13u);
}

TEST(SessionTable, FullTablePreviewSlotAndVideoSupportMode) {
    reset_all_sessions();
    for (int i = 0; i < sessionCount; ++i) ASSERT_NE(start_session(i), nullptr);
    EXPECT_EQ(start_session(99), nullptr);
    EXPECT_EQ(get_session_count(), 36);
    reset_all_sessions();

    ASSERT_NE(start_session(kPreviewCallId), nullptr);
    ASSERT_NE(start_session(4), nullptr);
    EXPECT_EQ(get_first_call_id(), kPreviewCallId);
    EXPECT_EQ(get_first_non_preview_call_id(), 4);
    reset_all_sessions();

    set_video_support_mode(1);
    CallSession* first = start_session(1);
    CallSession* second = start_session(2);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(second->active, 0);
    set_video_support_mode(0);
    clear_session(second);
    clear_session(first);
    EXPECT_EQ(get_session_count(), 0);
    resetCallState(77);  // unknown id: only logged

    // A further conference video call becomes a downstream stream; the primary one does not.
    CallSession* further = start_session(5);
    CallSession* primary = start_session(6);
    primary->primary = 1;
    setup_streaming_client(5, 2);
    setup_streaming_client(6, 2);
    setup_streaming_client(8, 2);  // no session: nothing
    EXPECT_EQ(further->downstream, 2);
    EXPECT_EQ(primary->downstream, 0);
    EXPECT_EQ(get_session_has_video(8), 0);
    EXPECT_EQ(get_session_has_audio(8), 0);
    reset_all_sessions();
}

TEST(FaceRecognition, PassesThroughWhenALibraryIsInstalled) {
    EXPECT_EQ(pjsend_lumoroFace_image("frame.jpg", 3, 640, 480, 0, 12), -1);
    EXPECT_EQ(pjdraw_faceinfo_init(0, nullptr, "a.dat", "b.dat", "", ""), -1);

    std::string sent;
    FaceRecord faces[2] = {};
    std::snprintf(faces[1].name, sizeof faces[1].name, "%s", "Ada");
    faces[1].descriptor[127] = 0.5;
    FaceRecognitionLibrary library;
    library.sendImage = [&](const char* file, int callId, int width, int height, int format, int index) {
        sent = std::string(file) + " " + std::to_string(callId) + " " + std::to_string(width) + "x" +
               std::to_string(height) + " " + std::to_string(format) + " " + std::to_string(index);
        return 7;
    };
    library.drawInit = [&](int count, const FaceRecord* records, const char* shape, const char*, const char*,
                           const char*) {
        return count == 2 && std::string(records[1].name) == "Ada" && records[1].descriptor[127] == 0.5 &&
                       std::string(shape) == "a.dat"
                   ? 0
                   : 1;
    };
    engine_set_face_library(library);
    EXPECT_EQ(pjsend_lumoroFace_image("frame.jpg", 3, 640, 480, 0, 12), 7);
    EXPECT_EQ(sent, "frame.jpg 3 640x480 0 12");
    EXPECT_EQ(pjdraw_faceinfo_init(2, faces, "a.dat", "b.dat", "", ""), 0);
    engine_set_face_library({});
    EXPECT_EQ(pjsend_lumoroFace_image("frame.jpg", 3, 640, 480, 0, 12), -1);
}

TEST(Codecs, NameMapAndBitRateTable) {
    EXPECT_EQ(stackCodecsFor("PCMU"), (std::vector<std::string>{"PCMU/8000/1", "PCMA/8000/1"}));
    EXPECT_EQ(stackCodecsFor("PCMA"), (std::vector<std::string>{"PCMA/8000/1"}));
    EXPECT_EQ(stackCodecsFor("ILBC"), (std::vector<std::string>{"iLBC/8000/1"}));
    EXPECT_EQ(stackCodecsFor("SILK16"), (std::vector<std::string>{"SILK/16000/1"}));
    EXPECT_EQ(stackCodecsFor("OPUS"), (std::vector<std::string>{"OPUS/48000/1", "OPUS/48000/2"}));
    EXPECT_TRUE(stackCodecsFor("OPUS16").empty());
    EXPECT_TRUE(stackCodecsFor("G729").empty());
    // Before set-up nothing changes.
    EXPECT_EQ(resetcodec(), -1);
    EXPECT_EQ(setcodec("PCMA", 100), -1);

    struct Row {
        int width, kbps;
        bool slides;
        int expected;
    };
    const Row rows[] = {
        {320, 0, false, 256000},   {320, 200, false, 200000}, {320, 300, false, 256000}, {320, 0, true, 64000},
        {320, 400, true, 128000},  {640, 0, false, 384000},   {640, 500, false, 500000}, {640, 0, true, 128000},
        {1280, 0, false, 768000},  {1280, 0, true, 256000},   {1280, 1300, true, 512000}, {1920, 0, false, 1024000},
        {1920, 2000, false, 2000000}, {1920, 2000, true, 1024000}, {600, 0, false, 0},  {900, 0, true, 0},
        {1400, 0, false, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(videoBitRate(r.width, r.kbps, r.slides), r.expected) << r.width << " " << r.kbps << " " << r.slides;
    }
    mainVideoSettings().width = 640;
    setupVideoParams();
    EXPECT_EQ(h264Params(0).avgBps, 384000);
    EXPECT_EQ(h264Params(1).avgBps, 256000);  // slides keep their own width 1280
    EXPECT_EQ(h264Params(1).encWidth, 640);   // but encode at the main size
    EXPECT_EQ(h264Params(0).profileLevelId, "42e028");
    EXPECT_EQ(h264Params(1).profileLevelId, "42e01f");
    mainVideoSettings().width = 1280;
}

TEST(SecondaryAccounts, IndexLimitsAndRepeatedStore) {
    clear_snd_acc_info();
    EXPECT_EQ(set_second_acc_info(6, "u", "p", "d", "", 0, "u", "UDP", "5060", "", 0), 0);
    EXPECT_EQ(set_second_acc_info(0, "u", "p", "d", "", 0, "u", "UDP", "5060", "", 0), 0);
    const std::string longPassword(45, 'k');
    EXPECT_EQ(set_second_acc_info(2, "u", longPassword.c_str(), "d", "h", 1, "u", "TCP", "5080", "", 0), 2);
    EXPECT_EQ(get_snd_account_count(), 1);
    EXPECT_EQ(set_second_acc_info(2, "u", longPassword.c_str(), "d", "h", 1, "u", "TCP", "5080", "", 0), 2);
    EXPECT_EQ(get_snd_account_count(), 0);
    const SecondaryAccountView view = get_second_acc_info(1);
    EXPECT_EQ(view.inUse, 1);
    EXPECT_EQ(std::string(view.password), longPassword);
    EXPECT_EQ(std::string(view.proxyUri), "sip:h:5080;transport=tcp");
    EXPECT_EQ(get_second_acc_info(0).inUse, 0);
    clear_snd_acc_info();
}

TEST(DigitPattern, MatchesPrefixesWildcardsAndRanges) {
    struct Case {
        const char* number;
        const char* pattern;
        int expected;
    };
    const Case cases[] = {
        {"8123", "8xxx", 1},  {"9123", "8xxx", 0},   {"812", "8xxx", 0},    {"81234", "8xxx", 0},
        {"2555", "[13]xxx", 1}, {"1555", "[13]xxx", 1}, {"3555", "[13]xxx", 1}, {"4555", "[13]xxx", 0}, {"0555", "[13]xxx", 0},
        {"6001", "6001", 1},  {"6002", "6001", 0},   {"60a1", "6xxx", 0},   {"15", "[12][59]", 1},
        {"13", "[12][59]", 0}, {"", "", 0},          {"123", "1*3", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPhoneNumberMatchPattern(c.number, c.pattern), c.expected) << c.number << " ~ " << c.pattern;
    }
    EXPECT_EQ(isPhoneNumberMatchPattern(nullptr, "1"), 0);
}
