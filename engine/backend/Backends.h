// Factories of the two backends: a real window, or none (automation and tests).
#pragma once
#include <memory>

#include "backend/Backend.h"

namespace ze {

std::unique_ptr<Backend> createSdlBackend();
std::unique_ptr<Backend> createHeadlessBackend();

}  // namespace ze
