/*
 * Drives one cross-promotion tile, from download to opened link. The tile owns no data: CpID picks
 * an entry in the list of cpManager, and the downloaded image and link are written back into that
 * entry. onStart uses what the entry already has and starts a task for each missing piece, and
 * OpenLink later reads the link from the same place.
 */
#include "ads/LoadCp.h"

#include "ads/AdSupport.h"
#include "ads/WebLink.h"
#include "ads/cpManager.h"
#include "platform/app_shell.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/web_fetch.h"

using namespace ad_support;

// With three links, CpID 0 to 2 is valid, while -1 and 3 log an error and give null. The pointer
// leads into the manager's own list, so do not keep it across a wait.
Links* LoadCp::entry() const {
    cpManager* m = cpManager::instance.get();
    if (!m || CpID < 0 || static_cast<std::size_t>(CpID) >= m->_links.size()) {
        error("LoadCp on " + objectName() + ": no cross-promotion entry " + std::to_string(CpID));
        return nullptr;
    }
    return &m->_links[static_cast<std::size_t>(CpID)];
}

void LoadCp::onStart() {
    Links* e = entry();
    if (!e) return;
    // Hidden until applyTexture enables it again, so a tile whose image download fails stays
    // hidden.
    if (RawImage* image = YourRawImage.get()) image->setEnabled(false);
    if (e->CpTexture)
        applyTexture(*e);
    else
        startTask(GetTextureOnline());
    if (e->Link.empty()) startTask(GetTextOnline());
}

void LoadCp::applyTexture(const Links& e) {
    RawImage* image = YourRawImage.get();
    if (!image) return;
    image->texture = e.CpTexture;
    image->setEnabled(true);
    // The button and the first child are optional; a tile without them still shows its image.
    if (Button* b = image->getComponent<Button>()) b->interactable = true;
    if (SceneObject* decoration = image->gameObject().child(0)) decoration->setActive(true);
}

Task LoadCp::GetTextureOnline() {
    Links* e = entry();
    WebFetch* web = services().web;
    if (!e || !web) co_return;
    auto request = web->getImage(e->ImageUrl);
    co_await untilDone(request);
    // Look the entry up again: the list may have changed while we waited.
    if (request->networkError() || !(e = entry())) co_return;
    // Stored in the shared entry first, so a tile with the same CpID that starts later skips the
    // download.
    e->CpTexture = request->texture();
    applyTexture(*e);
}

Task LoadCp::GetTextOnline() {
    Links* e = entry();
    WebFetch* web = services().web;
    if (!e || !web) co_return;
    auto request = web->getText(e->TextUrl);
    co_await untilDone(request);
    // The order matters: a failed request ends before the lookup, and a vanished entry ends before
    // e is used.
    if (request->networkError() || !(e = entry())) co_return;
    info(request->text());
    // The body is kept as received; trimming happens in OpenLink.
    e->Link = request->text();
}

void LoadCp::OpenLink() {
    Links* e = entry();
    if (!e) return;
    info("link is " + e->Link);
    // The link stays empty until GetTextOnline has succeeded, so an earlier call only logs.
    if (e->Link.empty()) return;
    // The link comes from a download: only a web address goes to the
    // platform. Servers often end the body with a newline, which is no part of it.
    std::string_view link = trimmedLink(e->Link);
    if (!isWebAddress(link)) {
        error("not an http or https address, not opened: " + e->Link);
        return;
    }
    if (AppShell* app = services().app) app->openURL(link);
}

void LoadCp::declare(ClassDecl<LoadCp>& d) {
    d.field("CpID", &LoadCp::CpID)
        .field("YourRawImage", &LoadCp::YourRawImage)
        .method("OpenLink", &LoadCp::OpenLink)
        .task("GetTextureOnline", &LoadCp::GetTextureOnline)
        .task("GetTextOnline", &LoadCp::GetTextOnline);
}

THROTTLE_COMPONENT(LoadCp)
