#include "service/InTurnQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using lumoro::InTurnQueue;

// Pieces that note their start and keep their end for the test to call.
struct Pieces {
    std::vector<std::string> started;
    std::vector<InTurnQueue::Done> ends;
    InTurnQueue::Work piece(const std::string& name) {
        return [this, name](InTurnQueue::Done done) {
            started.push_back(name);
            ends.push_back(std::move(done));
        };
    }
};

TEST(InTurnQueueTest, EachPieceStartsOnlyOnceTheOneBeforeItHasEnded) {
    InTurnQueue queue;
    Pieces pieces;
    for (const char* name : {"a", "b", "c"}) queue.add(pieces.piece(name));
    EXPECT_EQ(pieces.started, std::vector<std::string>{"a"});
    EXPECT_EQ(queue.waiting(), 3u);

    pieces.ends[0]();
    pieces.ends[0]();  // a second end of the same piece starts nothing more
    EXPECT_EQ(pieces.started, (std::vector<std::string>{"a", "b"}));
    pieces.ends[1]();
    pieces.ends[2]();
    EXPECT_EQ(pieces.started, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(queue.waiting(), 0u);

    // Once idle, the next piece starts at once; one that ends as it starts lets the next go too.
    queue.add([&](InTurnQueue::Done done) {
        pieces.started.push_back("d");
        done();
    });
    queue.add(pieces.piece("e"));
    EXPECT_EQ(pieces.started.back(), "e");
    EXPECT_EQ(queue.waiting(), 1u);
}

TEST(InTurnQueueTest, PiecesStillQueuedWhenTheQueueGoesNeverStart) {
    Pieces pieces;
    InTurnQueue::Done runningEnd;
    {
        InTurnQueue queue;
        queue.add(pieces.piece("a"));
        queue.add(pieces.piece("b"));
        runningEnd = pieces.ends[0];
    }
    runningEnd();  // the running piece's answer comes after its owner went
    EXPECT_EQ(pieces.started, std::vector<std::string>{"a"});
}

}  // namespace
