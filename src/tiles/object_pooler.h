#pragma once
// A tag-keyed pool of switched-off copies: pop-ups and note tiles are reused, never destroyed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace tf {

struct ObjectPoolItem {
    int amountToPool = 0;
    GameObject* objectToPool = nullptr;  // the template; its tag is the key
    bool shouldExpand = false;
};

class ObjectPooler : public ComponentOf<ObjectPooler> {
public:
    inline static ObjectPooler* Instance = nullptr;

    std::vector<ObjectPoolItem> itemsToPool;
    GameObject* parentSpawn = nullptr;
    std::vector<GameObject*> pooledObjects;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    GameObject* GetPooledObject(std::string_view tag);
};

// Takes a copy from the pool, places it and switches it on.
struct GetObjectPool {
    static void GameObjectPoolingController(Vec2 position, std::string_view tag);
    static void GameObjectPoolingController(float x, float y, float z, std::string_view tag);
};

// On a pooled pop-up: switches it off 3.3 s of game time after it was switched on.
class DestroyGameObject : public ComponentOf<DestroyGameObject> {
public:
    void onEnable() override;

private:
    Routine BonusObjectOff();
};

}  // namespace tf
