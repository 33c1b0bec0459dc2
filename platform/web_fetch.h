// HTTP GET of text bodies and images.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/task.h"
#include "platform/texture.h"

class WebRequest {
public:
    virtual ~WebRequest() = default;
    virtual bool isDone() const = 0;
    // Done without a usable body: no connection, a refused address, an
    // HTTP error status, a body over its cap, an image that does not decode.
    virtual bool networkError() const = 0;
    virtual std::string error() const = 0;
    virtual const std::string& text() const = 0;
    virtual std::shared_ptr<const Texture> texture() const = 0;
};

// co_await untilDone(request) inside a task.
inline WaitUntil untilDone(std::shared_ptr<WebRequest> r) {
    return WaitUntil{[r] { return r->isDone(); }};
}

// Requests never block a frame: they progress when the runtime polls.
class WebFetch {
public:
    virtual ~WebFetch() = default;
    virtual std::shared_ptr<WebRequest> getText(std::string_view url) = 0;
    virtual std::shared_ptr<WebRequest> getImage(std::string_view url) = 0;
    // Called once per frame by the runtime.
    virtual void poll() = 0;
};
