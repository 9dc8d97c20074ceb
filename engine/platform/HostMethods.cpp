// The host-method table: exact match on class path, method name and signature.
#include "platform/HostMethods.h"

#include <map>
#include <mutex>
#include <tuple>

namespace ze {

// Keeps the callbacks in one map keyed by class path, method and signature together, so overloads
// that differ only in signature are separate entries.
struct HostMethods::Impl {
    std::map<std::tuple<std::string, std::string, std::string>, HostMethod> methods;
};

HostMethods* HostMethods::getInstance() {
    static HostMethods* s = new HostMethods;
    return s;
}

// Creates the table on first use, also from the const find, which is why m_impl is mutable.
HostMethods::Impl* HostMethods::impl() const {
    if (!m_impl) m_impl = new Impl;
    return m_impl;
}

void HostMethods::registerMethod(const std::string& classPath, const std::string& method,
                                 const std::string& signature, HostMethod fn) {
    if (!fn) {
        unregisterMethod(classPath, method, signature);
        return;
    }
    impl()->methods[std::make_tuple(classPath, method, signature)] = std::move(fn);
}

void HostMethods::unregisterMethod(const std::string& classPath, const std::string& method,
                                   const std::string& signature) {
    impl()->methods.erase(std::make_tuple(classPath, method, signature));
}

void HostMethods::clear() { impl()->methods.clear(); }

// The pointer leads into the map: registering other methods leaves it valid, but unregistering
// this one or calling clear ends its life.
const HostMethod* HostMethods::find(const std::string& classPath, const std::string& method,
                                    const std::string& signature) const {
    auto& m = impl()->methods;
    auto it = m.find(std::make_tuple(classPath, method, signature));
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace ze
