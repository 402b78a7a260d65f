/*
 * Keeps a list of switched-off copies and hands them out by tag. Enabling the pooler fills the
 * list; GetObjectPool takes a copy, places it and switches it on, and switching it off again frees
 * it for reuse. Being inactive is the only mark of a free copy.
 */
#include "tiles/object_pooler.h"

#include "platform/core/scene.h"
#include "platform/core/services.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { ObjectPooler::Instance = nullptr; });
}

void ObjectPooler::awake() { Instance = this; }

void ObjectPooler::onDestroy() {
    // Another pooler may have taken Instance in its awake; that one must stay.
    if (Instance == this) Instance = nullptr;
}

void ObjectPooler::onEnable() {
    pooledObjects.clear();
    Scene& scene = gameObject().scene();
    for (const ObjectPoolItem& item : itemsToPool) {
        if (!item.objectToPool) continue;
        for (int i = 0; i < item.amountToPool; ++i) {
            GameObject& copy = scene.instantiate(*item.objectToPool, parentSpawn);
            copy.setActive(false);
            pooledObjects.push_back(&copy);
        }
    }
}

// Does not reserve the copy: until the caller switches it on, another call with the same tag can
// return it again. When none is free, a matching item with shouldExpand adds one to the list.
GameObject* ObjectPooler::GetPooledObject(std::string_view tag) {
    for (GameObject* o : pooledObjects)
        if (!o->activeInHierarchy() && o->tag == tag) return o;
    for (const ObjectPoolItem& item : itemsToPool) {
        if (item.objectToPool && item.objectToPool->tag == tag && item.shouldExpand) {
            GameObject& copy = gameObject().scene().instantiate(*item.objectToPool, nullptr);
            copy.setActive(false);
            pooledObjects.push_back(&copy);
            return &copy;
        }
    }
    return nullptr;
}

void GetObjectPool::GameObjectPoolingController(Vec2 position, std::string_view tag) {
    if (!ObjectPooler::Instance) return;
    GameObject* obj = ObjectPooler::Instance->GetPooledObject(tag);
    if (!obj) return;
    // Placed before it is switched on, so code run by the switch already sees the new position.
    obj->transform.setPosition(position);
    obj->transform.localRotation = 0;
    obj->setActive(true);
}

void GetObjectPool::GameObjectPoolingController(float x, float y, float, std::string_view tag) {
    GameObjectPoolingController(Vec2{x, y}, tag);
}

void DestroyGameObject::onEnable() { startRoutine(BonusObjectOff()); }

Routine DestroyGameObject::BonusObjectOff() {
    co_await WaitSeconds(3.3);
    gameObject().setActive(false);
}

}  // namespace tf
