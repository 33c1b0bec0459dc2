// A web service for scripted QA runs, answering from a table instead of the
// network:
//   net URL ok "BODY"   later requests for URL succeed with BODY
//   net URL error       later requests for URL fail
// A request for an address the table does not know fails, as a phone with
// no network would. Answers arrive at the next poll, never at once. An image
// request answered ok gets the decoded body, or a 1 x 1 white texture when
// the body is plain text (a script cannot carry image bytes).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web_fetch.h"

namespace services_impl {

class ScriptedWeb final : public WebFetch {
public:
    struct Answer {
        bool ok = false;
        std::string body;
    };
    void answer(const std::string& url, Answer a) { table_[url] = std::move(a); }
    // Runs one "net ..." command given its words after "net"; returns an
    // error message, or empty when it was applied.
    std::string command(const std::vector<std::string>& words);
    // Every address asked for, in order.
    const std::vector<std::string>& requested() const { return requested_; }

    std::shared_ptr<WebRequest> getText(std::string_view url) override { return start(url, false); }
    std::shared_ptr<WebRequest> getImage(std::string_view url) override { return start(url, true); }
    void poll() override;

    class Request;

private:
    std::shared_ptr<WebRequest> start(std::string_view url, bool image);
    std::map<std::string, Answer, std::less<>> table_;
    std::vector<std::string> requested_;
    std::vector<std::shared_ptr<Request>> pending_;
};

}  // namespace services_impl
