/*
 * Answers web requests from a table filled by script commands. start records the address and
 * queues an unfinished request, which the caller and the queue share; poll then fills in that same
 * object. The table is read at the poll, so an answer given after the request but before the poll
 * still counts.
 */
#include "services/scripted_web.h"

#include "services/curl_web_fetch.h"

namespace services_impl {

class ScriptedWeb::Request final : public WebRequest {
public:
    bool isDone() const override { return done; }
    bool networkError() const override { return failed; }
    std::string error() const override { return why; }
    const std::string& text() const override { return body; }
    std::shared_ptr<const Texture> texture() const override { return tex; }

    std::string url;
    bool image = false;
    bool done = false, failed = false;
    std::string why, body;
    std::shared_ptr<const Texture> tex;
};

// The number of words must match too, so a body has to arrive as one word. Anything else leaves
// the table unchanged and returns the usage text.
std::string ScriptedWeb::command(const std::vector<std::string>& w) {
    const std::string usage = "expected: net URL ok \"BODY\", or net URL error";
    if (w.size() == 3 && w[1] == "ok") {
        answer(w[0], {true, w[2]});
        return {};
    }
    if (w.size() == 2 && w[1] == "error") {
        answer(w[0], {false, {}});
        return {};
    }
    return usage;
}

std::shared_ptr<WebRequest> ScriptedWeb::start(std::string_view url, bool image) {
    auto r = std::make_shared<Request>();
    r->url = std::string(url);
    r->image = image;
    requested_.push_back(r->url);
    pending_.push_back(r);
    return r;
}

void ScriptedWeb::poll() {
    std::vector<std::shared_ptr<Request>> due;
    // Takes the whole queue at once, so each request is answered by a single poll.
    due.swap(pending_);
    for (auto& r : due) {
        r->done = true;
        auto it = table_.find(r->url);
        if (it == table_.end() || !it->second.ok) {
            r->failed = true;
            r->why = it == table_.end() ? "no scripted answer for " + r->url : "scripted network error";
            continue;
        }
        if (!r->image) {
            r->body = it->second.body;
            continue;
        }
        // A body that does not decode is not a failed request: the reason is dropped, failed stays
        // false and the caller gets the white texture.
        std::string why;
        r->tex = decodeImage(it->second.body, 4096, why);
        if (!r->tex) {
            auto white = std::make_shared<Texture>();
            white->width = white->height = 1;
            white->rgba = {255, 255, 255, 255};
            r->tex = white;
        }
    }
}

}  // namespace services_impl
