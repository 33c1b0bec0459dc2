// A cross-promotion tile: shows its entry's image once it is downloaded and
// opens the entry's link when tapped. It fetches what the manager has not
// fetched yet.
#pragma once

#include "ads/Links.h"
#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class LoadCp : public Component {
public:
    int CpID = 0;                // index into cpManager::instance->_links
    Ref<RawImage> YourRawImage;  // carries the tile's button; its first child decorates a shown tile

    void onStart() override;
    // Opens the entry's downloaded link, only when it is an http or https address.
    void OpenLink();

    Task GetTextureOnline();
    Task GetTextOnline();

    static void declare(ClassDecl<LoadCp>& d);

private:
    // The entry of this tile, or null (with an error line) when there is no such entry.
    Links* entry() const;
    void applyTexture(const Links& e);
};
