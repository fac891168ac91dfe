#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"

using lumoro::ResponseAgentStatus;
using lumoro::ResponseMessage;
using lumoro::ResponseMessageQueue;

TEST(ResponseMessageQueue, HandsOutEventsOldestFirstThenNothing) {
    ResponseMessageQueue queue;
    queue.push({102, "1001", 0});
    queue.push({103, "1001", 0});
    queue.push({104, "1001", 0});
    for (int type : {102, 103, 104}) {
        auto event = queue.pop();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->message_type(), type);
        EXPECT_EQ(event->message_value(), "1001");
    }
    EXPECT_FALSE(queue.pop());
    queue.push({101, "x", 0});
    queue.clear();
    EXPECT_FALSE(queue.pop());
}

TEST(ResponseMessageQueue, ConcurrentProducersAndConsumersSeeEachEventOnceInProducerOrder) {
    ResponseMessageQueue queue;
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    std::atomic<bool> producing{true};
    std::vector<std::vector<ResponseMessage>> taken(2);
    std::vector<std::thread> consumers;
    for (auto& bucket : taken) {
        consumers.emplace_back([&queue, &producing, &bucket] {
            while (true) {
                auto event = queue.pop();
                if (event) {
                    bucket.push_back(*event);
                } else if (!producing.load()) {
                    if (!(event = queue.pop())) break;
                    bucket.push_back(*event);
                }
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kPerProducer; ++i)
                queue.push({101 + p, std::to_string(i), 0});
        });
    }
    for (auto& t : producers) t.join();
    producing = false;
    for (auto& t : consumers) t.join();

    std::set<std::pair<int, int>> seen;
    for (const auto& bucket : taken) {
        std::vector<int> last(kProducers, -1);
        for (const auto& event : bucket) {
            int producer = event.message_type() - 101;
            int index = std::stoi(event.message_value());
            EXPECT_TRUE(seen.insert({producer, index}).second) << "handed out twice";
            EXPECT_GT(index, last[producer]) << "one producer's events out of order";
            last[producer] = index;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kProducers * kPerProducer));
}

TEST(ResponseAgentStatus, StartsLoggedOutAndKeepsTheLastWrite) {
    ResponseAgentStatus status;
    EXPECT_EQ(status.getCurrentStatus(), "Logout");
    EXPECT_EQ(status.REGISTER_FAIL, "Register_Failed");
    EXPECT_EQ(status.OUT_CALLING, "Out_Calling");
    status.updateCurrentStatus(status.IDLE);
    EXPECT_EQ(status.mCurrentStatus(), "IDLE");
    status.setMCurrentStatus("In_Talk");
    EXPECT_EQ(status.getCurrentStatus(), "In_Talk");
}
