#pragma once
#include "platform/scenefile/Asset.h"
#include "platform/ui/CpuTexture.h"

namespace platform {

// A picture the interface can show. The renderer's picture assets implement it,
// so the interface never depends on the renderer.
class UiPicture : public Asset {
public:
    virtual const CpuTexture* texture() const = 0;
};

}  // namespace platform
