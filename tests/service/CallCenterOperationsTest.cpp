#include "OperationTable.h"

using namespace servicetest;
using lumoro::lumRestfulAPI;
using lumoro::RestCallback;

TEST_F(OperationTableTest, CallCenterOperationsGolden) {
    check({
        {"queue list", [](lumRestfulAPI& a, RestCallback cb) { a.getUserQueueList("788100", cb); }, "GET",
         "/php/CallQueueList/788100/0"},
        {"projects", [](lumRestfulAPI& a, RestCallback cb) { a.getAllCallQueueProject("788100", cb); }, "GET",
         "/php/AllCallQueueProject/788100/0"},
        {"project queues",
         [](lumRestfulAPI& a, RestCallback cb) { a.getQueueListWithLumoroIDAndProjectID("788100", "p 9", cb); },
         "GET", "/php/QueueListWithLumoroIDAndProjectID/788100/p 9"},
        {"ring groups", [](lumRestfulAPI& a, RestCallback cb) { a.ringGroupList("788100", cb); }, "GET",
         "/php/RingGroupList/788100/0"},
        {"auto-call books", [](lumRestfulAPI& a, RestCallback cb) { a.getAutoCallPhonesList("788100", cb); }, "GET",
         "/php/GetAutoCallPhonesList/788100/0"},
        {"queue status",
         [](lumRestfulAPI& a, RestCallback cb) { a.updateCallCenterStatus("788100", "On Break", "q1", cb); }, "POST",
         "/php/UpdateCallQueueStatus", "lumoro_id=788100&status=On%20Break&queue_id=q1"},
        {"acfp", [](lumRestfulAPI& a, RestCallback cb) { a.changeQueueAcfpStatus("788100", 12, 1, cb); }, "POST",
         "/php/ChangeQueueAcfpStatus", "lumoro_id=788100&queue_id=12&force_acfp=1"},
        {"add project",
         [](lumRestfulAPI& a, RestCallback cb) { a.addCallQueueProject("788100", "Sales & Co = 1", "a+b", cb); },
         "POST", "/php/AddCallQueueProject", "lumoro_id=788100&name=Sales%20%26%20Co%20%3D%201&desc=a%2Bb"},
        {"update project",
         [](lumRestfulAPI& a, RestCallback cb) { a.updateCallQueueProject("788100", "N", "D", "p9", cb); }, "POST",
         "/php/UpdateCallQueueProject", "lumoro_id=788100&name=N&desc=D&project_id=p9"},
        {"remove project", [](lumRestfulAPI& a, RestCallback cb) { a.removeCallQueueProject("788100", "p9", cb); },
         "POST", "/php/RemoveCallQueueProject", "lumoro_id=788100&project_id=p9"},
        {"create queue",
         [](lumRestfulAPI& a, RestCallback cb) {
             a.createCallQueue("788100", "p9", "Q\xC3\xA9", "ring-all", "30", "5", "60", "10", "1", cb);
         },
         "POST", "/php/CreateCallQueue",
         "lumoro_id=788100&project_id=p9&queue_name=Q%C3%A9&queue_strategy=ring-all&call_ring_timeout=30"
         "&max_wait_users=5&max_wait_time=60&re_answer_response_time=10&record=1"},
        {"update queue",
         [](lumRestfulAPI& a, RestCallback cb) {
             a.updateCallQueue("788100", "q1", "Q", "random", "30", "5", "60", "10", "0", cb);
         },
         "POST", "/php/UpdateCallQueue",
         "lumoro_id=788100&queue_id=q1&queue_name=Q&queue_strategy=random&call_ring_timeout=30"
         "&max_wait_users=5&max_wait_time=60&re_answer_response_time=10&record=0"},
        {"delete queue", [](lumRestfulAPI& a, RestCallback cb) { a.deleteCallQueue("788100", "q1", cb); }, "POST",
         "/php/DeleteCallQueue", "lumoro_id=788100&queue_id=q1"},
        {"queue members", [](lumRestfulAPI& a, RestCallback cb) { a.getQueueMembers("788100", "q1", cb); }, "POST",
         "/php/GetQueueMembers", "lumoro_id=788100&queue_id=q1"},
        {"add members",
         [](lumRestfulAPI& a, RestCallback cb) { a.addMembersToCallQueue("788100", "q1", "7881,7882", cb); }, "POST",
         "/php/AddMembersToCallQueue", "lumoro_id=788100&queue_id=q1&add_lumoro_ids=7881%2C7882"},
        {"delete members uses the adding key",
         [](lumRestfulAPI& a, RestCallback cb) { a.deleteMembersToCallQueue("788100", "q1", "7881", cb); }, "POST",
         "/php/DeleteMembersToCallQueue", "lumoro_id=788100&queue_id=q1&add_lumoro_ids=7881"},
        {"create ring group",
         [](lumRestfulAPI& a, RestCallback cb) { a.createRingGroup("788100", "Front", "0", "1,2", cb); }, "POST",
         "/php/CreateRingGroup", "lumoro_id=788100&call_ring_name=Front&call_ring_strategy=0&member_list=1%2C2"},
        {"update ring group",
         [](lumRestfulAPI& a, RestCallback cb) { a.updateRingGroup("788100", "r1", "Front", "1", "3", cb); },
         "POST", "/php/UpdateRingGroup",
         "lumoro_id=788100&ring_group_id=r1&call_ring_name=Front&call_ring_strategy=1&member_list=3"},
        {"delete ring group", [](lumRestfulAPI& a, RestCallback cb) { a.deleteRingGroup("788100", "r1", cb); },
         "POST", "/php/DeleteRingGroup", "lumoro_id=788100&ring_group_id=r1"},
        {"auto-call select without a book",
         [](lumRestfulAPI& a, RestCallback cb) { a.processAutoCallStatus("788100", "select", std::nullopt, cb); },
         "POST", "/php/processAutoCallStatus", "lumoro_id=788100&type=select&phoneBookId=%28null%29"},
        {"auto-call open", [](lumRestfulAPI& a, RestCallback cb) { a.processAutoCallStatus("788100", "open", "4", cb); },
         "POST", "/php/processAutoCallStatus", "lumoro_id=788100&type=open&phoneBookId=4"},
        {"own details",
         [](lumRestfulAPI& a, RestCallback cb) {
             a.updateUserInfoBySelf("788100", "Ren\xC3\xA9", "O'Neil", "+1 555", "a@b.c", "200", 4, cb);
         },
         "POST", "/php/UpdateUserInfoBySelf",
         "lumoro_id=788100&firstname=Ren%C3%A9&lastname=O%27Neil&mobile=%2B1%20555&email=a%40b.c&acfp_phone=200"
         "&acfp_flag=4"},
        {"vcast", [](lumRestfulAPI& a, RestCallback cb) { a.setVcastConferenceAttendee("room 1", "788200", cb); },
         "POST", "/restapi/conference/room 1/member/788200/", "action=vcast"},
    });
}

TEST_F(OperationTableTest, AccountIdWithSlashStaysOneSegment) {
    service.clearRequests();
    run([&](auto cb) { api.getUserQueueList("a/b", cb); });
    EXPECT_EQ(service.requests().at(0).target, "/php/CallQueueList/a%2Fb/0");
}
