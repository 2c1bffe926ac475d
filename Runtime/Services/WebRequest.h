#pragma once

class Object;
// The web request; the web request module defines it.
class WWW;

// What scripting needs of web requests: a request's completion. The module
// installs its own; the default stands for a player without web requests: no
// request ever completes. Main thread.
class WebRequestServices
{
public:
    using WebRequestDoneCallback = void (*)(Object* object, void* userData);
    using WebRequestCleanup = void (*)(void* userData);

    virtual ~WebRequestServices() = default;

    // Calls callback(object, userData) once the request is done (or gone),
    // then cleanup(userData); while the object is gone only cleanup runs. The
    // request is kept referenced until then. Without a web request module no
    // request ever completes, so cleanup runs at once and the callback never.
    virtual void WebRequestCallWhenDone(WWW& /*request*/, WebRequestDoneCallback /*callback*/, Object* /*object*/, void* userData,
                                        WebRequestCleanup cleanup)
    {
        if (cleanup != nullptr)
            cleanup(userData);
    }
};

// The installed WebRequestServices or the default; null restores the default;
// the default answers as an engine without the provider. Main thread.
WebRequestServices& GetWebRequestServices();
void SetWebRequestServices(WebRequestServices* services);
bool IsDefaultWebRequestServices();
