#pragma once

namespace levels::archery {

// The bow as the input sees it.
enum class ShootMode {
    Ready = 0,   // an arrow on the bow, not drawn: a downward pull may draw it
    Drawn = 1,   // finger movement aims, lifting the finger fires
    Firing = 2,  // released: strokes are ignored until the next arrow is on the bow
};

}  // namespace levels::archery
