// The one cached scene of each mode: built on first use, found again while only covered (the
// leaderboard pushed over it), forgotten when its layer dies or the player goes home.
#pragma once
#include "core/Scene.h"

// Builds the scene and its layer L (both tagged), caches the scene; null when either fails.
template <class L>
L* ModeScene_Build(ze::Scene*& cache, int tag, const char* name) {
    ze::Scene* scene = ze::Scene::create();
    if (!scene) return nullptr;
    L* layer = L::create();
    if (!layer) return nullptr;  // the scene goes with the auto-release pool
    scene->setTag(tag);
    scene->setName(name);
    layer->setTag(tag);
    scene->addChild(layer);
    cache = scene;
    return layer;
}

template <class L>
L* ModeScene_Layer(ze::Scene* cache, int tag) {
    return cache ? dynamic_cast<L*>(cache->getChildByTag(tag)) : nullptr;
}

// Only the layer's own scene: a newer one may have been cached meanwhile.
inline void ModeScene_Forget(ze::Scene*& cache, ze::Scene* owner) {
    if (cache == owner) cache = nullptr;
}

// The cached scene of board L, built on first use (null when it cannot be built). The board layer
// keeps the cache and forgets its own scene there when it dies or goes home.
template <class L>
ze::Scene* ModeScene_Get(ze::Scene*& cache, int tag, const char* name) {
    if (cache) return cache;
    if (L* layer = ModeScene_Build<L>(cache, tag, name)) layer->keepScene(&cache);
    return cache;
}
