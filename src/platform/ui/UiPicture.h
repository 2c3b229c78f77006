#pragma once
#include "platform/scenefile/Asset.h"
#include "platform/ui/CpuTexture.h"

namespace platform {

// A picture the interface can show. The renderer's picture assets implement it,
// so that the interface never depends on the renderer: an Image holds a
// UiPicture*, a Picture* converts to it, and scene data names pictures through
// the asset library's loader for UiPicture.
class UiPicture : public Asset {
public:
    // The pixels; null while there are none. The interface draws the whole texture.
    virtual const CpuTexture* texture() const = 0;
};

}  // namespace platform
