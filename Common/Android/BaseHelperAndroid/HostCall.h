// The shared call pattern of the host layer: find the method, log "jni:<label> true|false", call.
#pragma once
#include <string>
#include <vector>

#include "platform/HostMethods.h"

namespace velmora {
namespace common {
namespace android {

// Looks the method up (never cached). When label is non-null the outcome is logged as
// "jni:" + label + " true" / " false". Returns false when the host has no such method; then
// *result is left as a void value.
bool callHostMethod(const char* classPath, const char* method, const char* signature, const char* label,
                    const std::vector<ze::HostValue>& args, ze::HostValue* result = nullptr);
// A C string argument: null is sent as "".
ze::HostValue hostText(const char* s);
// A host text result kept for the rest of the run; null for a null or non-text result.
const char* keepHostText(const ze::HostValue& v);

}  // namespace android
}  // namespace common
}  // namespace velmora
