// Frame animation: the target sprite shows one picture after another. Kept apart from the other
// actions so that programs which never animate frames do not pull in the sprite code.
#include <algorithm>
#include <cmath>

#include "core/Action.h"
#include "core/Sprite.h"

namespace ze {

Animate* Animate::create(const std::vector<std::string>& frames, float delayPerUnit, bool restoreOriginalFrame) {
    auto* a = new (std::nothrow) Animate();
    if (!a) return nullptr;
    a->m_frames = frames;
    a->m_delay = delayPerUnit > 0 ? delayPerUnit : 0;
    a->m_restore = restoreOriginalFrame;
    a->initWithDuration(double(a->m_delay) * double(frames.size()));
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_original = sprite ? sprite->getFileName() : std::string();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    if (!sprite || m_frames.empty()) return;
    int n = int(m_frames.size());
    // Frame i covers [i, i+1) delays; the last one stays once the animation is over. The index
    // comes from the elapsed time in double: the float progress is too coarse for long animations
    // and would skip pictures. The tolerance is the one that ends steps (lengths arrive as floats).
    int i = n - 1;
    if (t < 1 && m_delay > 0) {
        double units = m_elapsed / double(m_delay);
        i = int(std::floor(units + 1e-9 + units * 1e-7));
    }
    i = std::max(0, std::min(n - 1, i));
    if (i == m_current) return;
    m_current = i;
    sprite->setTexture(m_frames[size_t(i)]);
}

void Animate::stop() {
    if (m_restore && !m_original.empty())
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setTexture(m_original);
    ActionInterval::stop();
}

Animate* Animate::clone() const {
    auto* a = Animate::create(m_frames, m_delay, m_restore);
    if (a) a->setTag(m_tag);
    return a;
}

}  // namespace ze
