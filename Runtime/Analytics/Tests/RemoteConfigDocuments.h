#pragma once

#include <string>
#include <vector>

// The configuration documents our writer makes for the tests, the seeds and
// the benchmark.
namespace RemoteConfigDocuments
{
// The stored "config" of the loopback run: groups of 10, a 1-second timeout
// and one retry delay of 1 second.
inline std::string LoopbackConfig()
{
    return R"({"connect":{"enabled":true,"protocol_version":0,"session":{"dispatch_retry_in_sec":[1],)"
           R"("grouping":{"max_num_in_group":10,"max_timeout_in_sec":1}}},"analytics":{"enabled":true},"prefs":{}})";
}

// Every section with every key.
inline std::string Full()
{
    return R"({"analytics":{"enabled":true,"events":{"custom_event":{"max_event_per_hour":100,"max_num_of_items":10,)"
           R"("max_total_items_size":500}}},"connect":{"enabled":true,"events_end_point":"https://events.test/v1/events",)"
           R"("events_new_end_point":"https://new-events.test/v1/events","protocol_version":1,"app_running_event_timeout_in_sec":3600,)"
           R"("session":{"resume_timeout_in_sec":1800,"dispatch_retry_in_sec":[1,2,30,60,120,300],"grouping":{"max_num_in_queue":300,)"
           R"("max_num_in_group":30,"min_wait_num_in_group":1,"max_timeout_in_sec":300,"archived_session_expiry_time_in_sec":2592000,)"
           R"("max_continuous_request":20,"max_continuous_request_timeout_in_sec":60}}},"prefs":{"int":7,"float":1.5,"flag":true,)"
           R"("text":"value"}})";
}

inline std::vector<std::string> All()
{
    return {
        LoopbackConfig(),
        Full(),
        R"({"connect":{"session":{"dispatch_retry_in_sec":[5,0,7,-1]}}})",
        R"({"connect":{"session":{"dispatch_retry_in_sec":"5","resume_timeout_in_sec":0}}})",
        R"({"connect":{"session":{"grouping":{"max_num_in_group":"12","max_num_in_queue":true}}}})",
        R"({"connect":{"events_end_point":"http://example.invalid/v1/events","events_new_end_point":"http://127.0.0.1:9/v1/events"}})",
        R"({"analytics":[1,2],"connect":"x","prefs":[]})",
        R"({"connect":{"session":{"dispatch_retry_in_sec":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25]}}})",
    };
}
} // namespace RemoteConfigDocuments
