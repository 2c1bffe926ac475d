#pragma once

#include <any>
#include <string>
#include <utility>
#include <vector>

struct ObjCObject;

// The platform's null object: a dictionary value that stands for nil.
struct NSNull
{
};
// A dictionary in insertion order (keys are texts).
using NSDictionary = std::vector<std::pair<std::string, std::any>>;

struct NSNotification
{
    std::string name;
    const void* object = nullptr;
    // Empty for none; an NSDictionary or whatever the poster gave.
    std::any userInfo;
};

// Stand-in for the default notification center: observers are objects of the
// object runtime, told by calling the selector they registered with, the
// notification as its argument. An observer registered for object null hears
// posts of any object. Observers are told in the order they registered. Main
// thread.
class NSNotificationCenter
{
public:
    static NSNotificationCenter& Default();

    void AddObserver(ObjCObject* observer, const char* selector, const char* name, const void* object);
    void RemoveObserver(ObjCObject* observer);
    void Post(const char* name, const void* object, std::any userInfo = {});

private:
    struct Observer
    {
        ObjCObject* observer;
        std::string selector;
        std::string name;
        const void* object;
    };
    std::vector<Observer> m_Observers;
};
