// Constants of the plain value types.
#include "core/Types.h"

namespace ze {

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);

}  // namespace ze
