// The host-method lookup: the host registers static methods by class path, method name and
// signature; the game finds them at each call, or finds nothing.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ze {

// An argument or result: nothing (void / null context), bool, 32-bit int, text, or a null text.
struct HostValue {
    enum class Kind { Void, Null, Bool, Int, Text };
    Kind kind = Kind::Void;
    bool b = false;
    int i = 0;
    std::string s;
    static HostValue none() { return {}; }
    static HostValue null() { HostValue v; v.kind = Kind::Null; return v; }
    static HostValue boolean(bool x) { HostValue v; v.kind = Kind::Bool; v.b = x; return v; }
    static HostValue integer(int x) { HostValue v; v.kind = Kind::Int; v.i = x; return v; }
    static HostValue text(std::string x) { HostValue v; v.kind = Kind::Text; v.s = std::move(x); return v; }
};

using HostMethod = std::function<HostValue(const std::vector<HostValue>& args)>;

class HostMethods {
public:
    static HostMethods* getInstance();
    void registerMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                        HostMethod fn);
    void unregisterMethod(const std::string& classPath, const std::string& method, const std::string& signature);
    void clear();
    // Null when no method matches all three exactly.
    const HostMethod* find(const std::string& classPath, const std::string& method,
                           const std::string& signature) const;

private:
    HostMethods() = default;
    struct Impl;
    Impl* impl() const;
    mutable Impl* m_impl = nullptr;
};

}  // namespace ze
