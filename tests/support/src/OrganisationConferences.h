#pragma once
// What the organisation service keeps of its conferences: the web records
// by group id, each with its members, and the PBX rooms by name.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::Conferences {
    struct Record {
        plat::Value fields;  // the conference object without its members
        std::vector<plat::Value> members;
    };
    mutable std::mutex mutex;
    std::map<std::string, Record> byGroup;
    std::map<std::string, ConferenceRoom> rooms;
    int nextConfId = 1;
    int nextMemberId = 1;

    Record* find(const std::string& group);
    static plat::Value withMembers(const Record& record);
    void putMember(Record& record, plat::Value member);
};

}  // namespace testsupport
