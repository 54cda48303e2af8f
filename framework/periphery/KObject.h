// The framework's base component for things that live in a scene (windows, list items, head-up
// display elements): a process-unique id, shortcuts over its transform, simple movement and
// turning, calls by name, a delayed call, and event handlers that remove themselves when the
// object is disabled or destroyed.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "framework/periphery/KMethodTable.h"
#include "framework/runtime/KEventHandler.h"

namespace engine {
class Transform;
class SceneObject;
}  // namespace engine

namespace K7v {

enum class eEntityEventAutoRemove : int32_t { None = 0, Disable = 1, Destroy = 2 };

class KObject : public engine::Component {
public:
    KObject();

    // ---- identity ----
    // The stored tag; the first read without one stores and returns the object's class name.
    virtual const std::string& LogTag();
    virtual void SetLogTag(std::string tag) { _log_tag = std::move(tag); }
    virtual int64_t Guid() const { return _guid; }
    virtual void SetGuid(int64_t guid) { _guid = guid; }
    virtual int64_t EntityGuid() const { return Guid(); }
    virtual void SetEntityGuid(int64_t guid) { SetGuid(guid); }
    virtual const std::string& Name() const;
    virtual void SetName(std::string name);
    virtual int32_t Layer() const;
    virtual void SetLayer(int32_t layer);
    virtual bool IsEntity() const { return false; }

    // ---- transform ----
    virtual engine::Transform* ParentTransform() const;
    virtual engine::Vector3 LocalPosition() const;
    virtual void SetLocalPosition(engine::Vector3 position);
    virtual engine::Vector3 Position() const;
    virtual void SetPosition(engine::Vector3 position);
    virtual engine::Vector3 CenterPosition() const { return Position(); }
    virtual void SetCenterPosition(engine::Vector3 position) { SetPosition(position); }
    // Degrees about the vertical axis in 0..360; writing leaves a pure turn about that axis.
    virtual float LocalRotationY() const;
    virtual void SetLocalRotationY(float degrees);
    virtual engine::Quaternion LocalRotation() const;
    virtual void SetLocalRotation(engine::Quaternion rotation);
    virtual float RotationY() const;
    virtual void SetRotationY(float degrees);
    virtual engine::Quaternion Rotation() const;
    virtual void SetRotation(engine::Quaternion rotation);
    virtual engine::Vector3 ForwardDirection() const;
    virtual void SetForwardDirection(engine::Vector3 direction);
    // The world forward vector taken through the object's world-to-local matrix.
    virtual engine::Vector3 LocalForwardDirection() const;
    virtual void SetLocalForwardDirection(engine::Vector3 direction);
    virtual engine::Vector3 RightDirection() const;
    virtual engine::Vector3 UpDirection() const;

    // ---- movement ----
    // Arrived when closer than checkDist, or when the next step would pass the destination.
    static bool IsArriveDestination(engine::Vector3 cur_pos, engine::Vector3 dest_pos, engine::Vector3 nextPos,
                                    float checkDist = 0.1f);
    static bool IsArriveDestinationXZ(engine::Vector3 cur_pos, engine::Vector3 dest_pos, engine::Vector3 nextPos,
                                      float checkDist = 0.1f);
    // One step of `movement` towards target in local space; lands on it and answers true on arrival.
    virtual bool MoveTowards(engine::Vector3 target, float movement, bool lookAt = false, float checkDist = 0.1f);
    virtual bool MoveTowardsXZ(engine::Vector3 target, float movement, bool lookAt = false, float checkDist = 0.1f);
    void RotateTowards(engine::Vector3 target, float t);
    void LookAt(const KObject* target, bool interpolate = false, float rotationSpeed = 1.0f);
    void LookAt(engine::Vector3 pos, bool interpolate = false, float rotationSpeed = 1.0f);
    void LookRotation(engine::Quaternion rotation, bool interpolate = false);
    virtual void SetParent(engine::Transform* parent);
    virtual void SetParent(engine::Component* parent);
    virtual void SetParent(engine::SceneObject* parent);
    virtual void ResetTransform(bool scale = true);
    // Degrees from straight ahead: 0 ahead, positive to the right, ±180 behind.
    float GetAngleFromForward(engine::Vector3 worldDirection) const;

    // ---- calls by name ----
    static KMethodTable& MethodTable();
    // The table of the object's own class; K7V_METHOD_TABLE overrides it.
    virtual const KMethodTable& ClassMethods() const { return MethodTable(); }
    const KMethodInfo* FindMethod(std::string_view methodName) const { return ClassMethods().Find(methodName); }
    bool HasMethod(std::string_view methodName) const { return FindMethod(methodName) != nullptr; }
    // The method's result, or an empty value when there is no such method or it returns nothing.
    // Arguments that do not fit raise KMethodInvokeError.
    std::any InvokeMethod(std::string_view methodName, const std::vector<std::any>& argus = {});
    virtual std::any InvokeMethod(int64_t component_guid, std::string_view methodName,
                                  const std::vector<std::any>& argus = {});

    // Calls back after `delay` scaled seconds, unless the object is disabled or destroyed first.
    void DelayRun(float delay, std::function<void()> callback);

    // ---- events ----
    // Registers with the event handler, on this object's scene object or globally, and removes the
    // whole event name again at the disable or destruction step named by autoRemove.
    template <class F>
    void RegisterEntityEvent(std::string_view eventName, F&& handler,
                             eEntityEventAutoRemove autoRemove = eEntityEventAutoRemove::Disable) {
        RememberAutoRemove(false, autoRemove, eventName);
        KEventHandler::RegisterEvent(GetSceneObject(), eventName, std::forward<F>(handler));
    }
    template <class F>
    void RegisterGlobalEvent(std::string_view eventName, F&& handler,
                             eEntityEventAutoRemove autoRemove = eEntityEventAutoRemove::Disable) {
        RememberAutoRemove(true, autoRemove, eventName);
        KEventHandler::RegisterEvent(eventName, std::forward<F>(handler));
    }
    void UnregisterAutoEvents(eEntityEventAutoRemove removeEvent);

    // Destroys the object's scene object.
    virtual void Destroy();

protected:
    void Awake() override {}
    void OnEnable() override {}
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct AutoRemoveRecord {
        bool Global = false;
        eEntityEventAutoRemove When = eEntityEventAutoRemove::None;
        std::string EventName;
    };
    void RememberAutoRemove(bool global, eEntityEventAutoRemove when, std::string_view eventName);

    int64_t _guid;
    std::optional<std::vector<AutoRemoveRecord>> _autoRemoveEventNames;
    bool _destroyed = false;
    std::optional<std::string> _log_tag;
};

}  // namespace K7v
